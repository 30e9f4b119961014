import type { Job } from "../../api/types";
import { ErrorDetails } from "../../ui/ErrorDetails";
import { jobFailureDetail, jobFailureText } from "./jobs";

// Why a failed job failed, in words for a person; the engine's words folded.
export function JobFailure({ job }: { job: Job }) {
  const detail = jobFailureDetail(job);
  return (
    <div className="error jobFailure">
      {jobFailureText(job)}
      {detail ? <ErrorDetails detail={detail} /> : null}
    </div>
  );
}
