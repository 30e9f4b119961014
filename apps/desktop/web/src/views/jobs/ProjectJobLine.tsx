import { useQuery } from "@tanstack/react-query";
import type { JobKind } from "../../api/types";
import { reads } from "../../cache/reads";
import { findJob } from "./findJob";
import { JobStatusLine } from "./JobStatusLine";

const BOARD_JOBS: readonly JobKind[] = ["check", "import", "brainstorm", "suggest", "popularity"];

// The progress of the project's running board job, when there is one.
export function ProjectJobLine({ projectId }: { projectId: string }) {
  const snapshot = useQuery(reads.snapshot());
  const job = findJob(snapshot.data?.jobs, projectId, { kinds: BOARD_JOBS });
  if (!job) return null;
  return <JobStatusLine title={job.label} job={job} detail={`${job.done} of ${job.total} steps`} />;
}
