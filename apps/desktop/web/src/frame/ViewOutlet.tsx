import { Plus } from "lucide-react";
import { lazy, Suspense } from "react";
import "../views/shared/views.css";
import { Button } from "../ui/Button";
import { EmptyState } from "../ui/EmptyState";
import { useCurrentProject } from "./currentProject";
import { PageHead, PageSection } from "./PageSection";
import { uiStore, type ViewId } from "./uiStore";
import { AlertsView } from "../views/alerts/AlertsView";
import { AppsView } from "../views/apps/AppsView";
import { JobsView } from "../views/jobs/JobsView";
import { KeywordsView } from "../views/keywords/KeywordsView";
import { RankingsView } from "../views/rankings/RankingsView";
import { SettingsView } from "../views/settings/SettingsView";
import { Spinner } from "../ui/Spinner";
import { projectViews, shortcutText, viewInfo } from "./views";
import type { LandedView } from "./offered";

// The heaviest view comes as a chunk of its own, fetched when first shown.
const StudioView = lazy(() => import("../views/studio/StudioView"));

function LazyStudio() {
  return (
    <Suspense fallback={<Spinner label="Loading" />}>
      <StudioView />
    </Suspense>
  );
}

// The views this version has; the others say plainly that it lacks them.
const landed: Record<LandedView, () => JSX.Element> = {
  projects: AppsView,
  rankings: RankingsView,
  keywords: KeywordsView,
  settings: SettingsView,
  jobs: JobsView,
  alerts: AlertsView,
  studio: LazyStudio,
};

export function ViewOutlet() {
  const view = uiStore((ui) => ui.view);
  const View = (landed as Partial<Record<ViewId, () => JSX.Element>>)[view];
  return View ? <View /> : <PendingView view={view} />;
}

function PendingView({ view }: { view: ViewId }) {
  const { project } = useCurrentProject();
  const info = viewInfo(view);
  const Icon = info.icon;
  const needsApp = projectViews.includes(view) && !project;
  return (
    <PageSection label={info.label}>
      <PageHead
        title={info.label}
        subtitle={projectViews.includes(view) && project ? <span className="blur-sensitive">{project.name}</span> : undefined}
      />
      {needsApp ? (
        <EmptyState
          icon={<Icon size={28} />}
          heading="No app in this store yet"
          text="Add an app you publish, a competitor or an app idea to start tracking keywords and ranks."
          actions={
            <Button variant="primary" icon={<Plus size={16} />} onClick={() => uiStore.getState().setAddProject(true)}>
              Add app
            </Button>
          }
        />
      ) : (
        <EmptyState
          icon={<Icon size={28} />}
          heading="Not available in this version yet"
          text={`This part of Vantorium isn't in this version. Meanwhile, switch apps and stores from the sidebar and top bar, or press ${shortcutText("K")} to jump anywhere.`}
        />
      )}
    </PageSection>
  );
}
