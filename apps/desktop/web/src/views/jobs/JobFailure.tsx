import type { Job } from "../../api/types";
import { ErrorDetails } from "../../ui/ErrorDetails";
import { jobFailure } from "./jobs";

// Why a failed job failed, in words for a person; technical words folded.
export function JobFailure({ job }: { job: Job }) {
  const { text, detail } = jobFailure(job);
  return (
    <div className="error jobFailure">
      {text}
      {detail ? <ErrorDetails detail={detail} /> : null}
    </div>
  );
}
