import type { Job, JobKind } from "../../api/types";

export type JobFilter = { kinds: readonly JobKind[]; require?: RegExp; exclude?: RegExp };

// The project's first waiting or running job of the given kinds.
export function findJob(jobs: readonly Job[] | undefined, projectId: string, { kinds, require, exclude }: JobFilter): Job | null {
  return (
    jobs?.find(
      (j) =>
        j.projectId === projectId &&
        kinds.includes(j.kind) &&
        (j.status === "running" || j.status === "queued") &&
        (!require || require.test(j.label)) &&
        !(exclude && exclude.test(j.label)),
    ) ?? null
  );
}
