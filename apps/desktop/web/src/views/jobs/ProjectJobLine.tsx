import { useQuery } from "@tanstack/react-query";
import type { JobKind } from "../../api/types";
import { reads } from "../../cache/reads";
import { countOf } from "../../format/text";
import { dismissedJobs, lastFailure } from "./failedJobs";
import { findJob } from "./findJob";
import { JobErrorLine } from "./JobErrorLine";
import { JobStatusLine } from "./JobStatusLine";

// resync: the set-up of a newly added app, which gives it its name and icon.
const BOARD_JOBS: readonly JobKind[] = ["check", "import", "brainstorm", "suggest", "popularity", "resync"];

// The progress of the project's running board job, when there is one; else
// the last one's failure, until the user closes it or a later one succeeds.
export function ProjectJobLine({ projectId }: { projectId: string }) {
  const snapshot = useQuery(reads.snapshot());
  const dismissed = dismissedJobs((s) => s.ids);
  const jobs = snapshot.data?.jobs;
  const job = findJob(jobs, projectId, { kinds: BOARD_JOBS });
  if (job) return <JobStatusLine title={job.label} job={job} detail={`${job.done} of ${countOf(job.total, "step")}`} />;
  const failed = lastFailure(jobs, projectId, BOARD_JOBS, dismissed);
  return failed ? <JobErrorLine job={failed} /> : null;
}
