import { create } from "zustand";
import type { Job, JobKind, JobStatus } from "../../api/types";

// Failed jobs whose error line the user closed, for this page load.
export const dismissedJobs = create<{ ids: ReadonlySet<string>; dismiss: (id: string) => void }>()((set) => ({
  ids: new Set(),
  dismiss: (id) => set((s) => ({ ids: new Set(s.ids).add(id) })),
}));

// Jobs the user started that failed since the last look: seen waiting or
// running before, or not seen at all (a job can fail before the page sees
// it run).
export function newlyFailed(before: ReadonlyMap<string, JobStatus>, jobs: readonly Job[]): Job[] {
  return jobs.filter((job) => job.manual && job.status === "failed" && before.get(job.id) !== "failed");
}

const endedAt = (job: Job) => new Date(job.finishedAt ?? job.startedAt ?? 0).getTime();

// The project's last finished job of these kinds when it is a failure the
// user started and has not closed.
export function lastFailure(jobs: readonly Job[] | undefined, projectId: string, kinds: readonly JobKind[], dismissed: ReadonlySet<string>): Job | null {
  const finished = (jobs ?? []).filter(
    (job) => job.projectId === projectId && kinds.includes(job.kind) && job.finishedAt !== null,
  );
  const last = finished.reduce<Job | null>((latest, job) => (latest && endedAt(latest) >= endedAt(job) ? latest : job), null);
  return last && last.status === "failed" && last.manual && !dismissed.has(last.id) ? last : null;
}
