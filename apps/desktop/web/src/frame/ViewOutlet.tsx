import { Plus } from "lucide-react";
import { lazy, Suspense } from "react";
import "../views/shared/views.css";
import { Button } from "../ui/Button";
import { EmptyState } from "../ui/EmptyState";
import { useCurrentProject } from "./currentProject";
import { PageHead, PageSection } from "./PageSection";
import { uiStore, type ViewId } from "./uiStore";
import { AppsView } from "../views/apps/AppsView";
import { JobsView } from "../views/jobs/JobsView";
import { KeywordsView } from "../views/keywords/KeywordsView";
import { RankingsView } from "../views/rankings/RankingsView";
import { SettingsView } from "../views/settings/SettingsView";
import { Spinner } from "../ui/Spinner";
import { projectViews, shortcutText, viewInfo } from "./views";
import type { LandedView } from "./offered";

// Its chart and tables load with the view, not with the page.
const AnalyticsView = lazy(() => import("../views/analytics/AnalyticsView"));

// The views this version has; the others say plainly that it lacks them.
const landed: Record<LandedView, () => JSX.Element> = {
  projects: AppsView,
  rankings: RankingsView,
  keywords: KeywordsView,
  settings: SettingsView,
  jobs: JobsView,
  analytics: () => (
    <Suspense fallback={<Spinner label="Loading" />}>
      <AnalyticsView />
    </Suspense>
  ),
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
