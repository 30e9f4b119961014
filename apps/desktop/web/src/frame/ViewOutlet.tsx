import { lazy, Suspense } from "react";
import "../views/shared/views.css";
import { uiStore, type ViewId } from "../state/uiStore";
import { AlertsView } from "../views/alerts/AlertsView";
import { AppsView } from "../views/apps/AppsView";
import { JobsView } from "../views/jobs/JobsView";
import { KeywordsView } from "../views/keywords/KeywordsView";
import { RankingsView } from "../views/rankings/RankingsView";
import { SettingsView } from "../views/settings/SettingsView";
import { Spinner } from "../ui/Spinner";

// The heaviest views come as chunks of their own, fetched when first shown.
const StudioView = lazy(() => import("../views/studio/StudioView"));
const AnalyticsView = lazy(() => import("../views/analytics/AnalyticsView"));

function LazyStudio() {
  return (
    <Suspense fallback={<Spinner label="Loading" />}>
      <StudioView />
    </Suspense>
  );
}

function LazyAnalytics() {
  return (
    <Suspense fallback={<Spinner label="Loading" />}>
      <AnalyticsView />
    </Suspense>
  );
}

const views: Record<ViewId, () => JSX.Element> = {
  projects: AppsView,
  rankings: RankingsView,
  keywords: KeywordsView,
  settings: SettingsView,
  jobs: JobsView,
  alerts: AlertsView,
  studio: LazyStudio,
  analytics: LazyAnalytics,
};

export function ViewOutlet() {
  const View = views[uiStore((ui) => ui.view)];
  return <View />;
}
