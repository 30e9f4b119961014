import type { Job } from "../../api/types";
import { ErrorDetails } from "../../ui/ErrorDetails";
import { failureTexts } from "./jobs";

// Why a failed job failed, in words for a person; the engine's words folded.
export function JobFailure({ job }: { job: Job }) {
  return (
    <div className="error jobFailure">
      {failureTexts[job.kind]}
      {job.error ? <ErrorDetails detail={job.error} /> : null}
    </div>
  );
}
