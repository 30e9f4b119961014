import type { Job } from "../api/types";

export const activeJobs = (jobs: readonly Job[] | undefined) =>
  (jobs ?? []).filter((job) => job.status === "running" || job.status === "queued");

// A count badge's text, or null when it is not shown.
export const badgeText = (count: number) => (count <= 0 ? null : count > 9 ? "9+" : String(count));
