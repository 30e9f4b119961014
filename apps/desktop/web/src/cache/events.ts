import type { QueryClient } from "@tanstack/react-query";
import { listenEvent } from "../api/commandClient";
import type { Unlisten } from "../api/backend";
import type { Job, RankAlertEvent, Snapshot, StateChanged, UpdateStatus } from "../api/types";
import { uiStore } from "../state/uiStore";
import { toast, toastStore } from "../ui/toast";
import { alertStore } from "./alertStore";
import { projectOfKey, queryKeys } from "./queryKeys";

// Marks stale what a change touched: every read of the whole program, and
// the reads of the changed projects (of every project when none are named).
// A job's change reaches the page only this way; an action's end marks
// every read as well (cache/queryClient.ts), without sending again those
// this has set going.
export function receiveStateChanged(client: QueryClient, { projectIds }: StateChanged): Promise<void> {
  const changed = projectIds === null ? null : new Set(projectIds);
  return client.invalidateQueries({
    predicate: ({ queryKey }) => {
      const project = projectOfKey(queryKey);
      return project === null || changed === null || changed.has(project);
    },
  });
}

// Puts a job event into the cached snapshot without reading it again. A
// waiting or running job makes its project busy at once, so its buttons
// agree with the job line from the start; only the next snapshot, after the
// engine's change, says when the project is free again.
export function patchJob(client: QueryClient, job: Job): void {
  client.setQueryData<Snapshot>(queryKeys.snapshot(), (snapshot) => {
    if (!snapshot) return snapshot;
    const at = snapshot.jobs.findIndex((j) => j.id === job.id);
    const jobs = at < 0 ? [job, ...snapshot.jobs] : snapshot.jobs.map((j, i) => (i === at ? job : j));
    const active = job.status === "queued" || job.status === "running";
    const starts = active && snapshot.projects.some((p) => p.id === job.projectId && !p.busy);
    const projects = starts ? snapshot.projects.map((p) => (p.id === job.projectId ? { ...p, busy: true } : p)) : snapshot.projects;
    return { ...snapshot, jobs, projects };
  });
}

// The alerts of a project that arrive while its alert toast shows: a check
// raises them together, and they share one toast.
const alertsShown = new Map<string, number>();

export function rankAlertToastText(alert: RankAlertEvent, count: number): string {
  return count === 1 ? `${alert.title}: ${alert.body}` : `${alert.projectName}: ${count} rank alerts from the last check`;
}

export function receiveRankAlert(client: QueryClient, alert: RankAlertEvent): void {
  alertStore.getState().add(alert);
  void client.invalidateQueries({ queryKey: queryKeys.alerts(), exact: true });
  const key = `alerts:${alert.projectId}`;
  const showing = toastStore.getState().toasts.some((t) => t.key === key);
  const count = showing ? (alertsShown.get(key) ?? 0) + 1 : 1;
  alertsShown.set(key, count);
  toast.show("info", rankAlertToastText(alert, count), {
    key,
    action: { label: "View", run: () => uiStore.getState().go("alerts") },
  });
}

// Follows the four engine events for the life of the page's root.
export function subscribeEngineEvents(client: QueryClient): Unlisten {
  const subscriptions = [
    listenEvent("state://changed", (change) => void receiveStateChanged(client, change)),
    listenEvent("jobs://progress", (job) => patchJob(client, job)),
    listenEvent("updates://changed", (status: UpdateStatus) =>
      client.setQueryData<UpdateStatus>(queryKeys.updates(), status),
    ),
    listenEvent("alerts://rank", (alert) => receiveRankAlert(client, alert)),
  ];
  return () => {
    for (const subscription of subscriptions) {
      subscription.then((unlisten) => unlisten()).catch(() => undefined);
    }
  };
}
