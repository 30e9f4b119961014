import { AlertTriangle, X } from "lucide-react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Job } from "../../api/types";
import { Button } from "../../ui/Button";
import { dismissedJobs } from "./failedJobs";
import { JobFailure } from "./JobFailure";
import { retryAction } from "./jobs";
import "./jobs.css";

// Where a job's progress line was: the job failed, why, and a retry.
export function JobErrorLine({ job }: { job: Job }) {
  const send = useDispatchAction();
  const retry = retryAction(job);
  return (
    <div className="jobStatus jobStatusFailed" role="alert">
      <div className="jobStatusHead">
        <AlertTriangle size={16} className="jobStatusIcon" aria-hidden />
        <strong className="jobStatusTitle">{job.label} failed</strong>
        {retry ? (
          <Button size="sm" aria-label={`Retry ${job.label}`} loading={send.isPending} onClick={() => send.mutate(retry)}>
            Retry
          </Button>
        ) : null}
        <Button size="sm" variant="ghost" icon={<X size={14} />} aria-label="Close" onClick={() => dismissedJobs.getState().dismiss(job.id)} />
      </div>
      <JobFailure job={job} />
    </div>
  );
}
