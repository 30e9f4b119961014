import type { Job } from "../api/types";

// A job is active while it waits or runs.
export const isActiveJob = (job: Job) => job.status === "running" || job.status === "queued";

export const activeJobs = (jobs: readonly Job[] | undefined) => (jobs ?? []).filter(isActiveJob);

// A count badge's text, or null when it is not shown.
export const badgeText = (count: number) => (count <= 0 ? null : count > 9 ? "9+" : String(count));
