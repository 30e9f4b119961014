import type { ReactNode } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Job } from "../../api/types";
import { timeLeft } from "../../format/time";
import { Button } from "../../ui/Button";
import { ProgressBar } from "../../ui/ProgressBar";
import { Spinner } from "../../ui/Spinner";

// A running job's progress, time left and Stop button.
export function JobStatusLine({ title, job, detail }: { title: ReactNode; job: Job | null; detail?: ReactNode }) {
  const stop = useDispatchAction();
  return (
    <div className="jobStatus" aria-live="polite">
      <div className="jobStatusHead">
        <Spinner />
        <strong className="jobStatusTitle">{title}</strong>
        {job ? (
          <>
            <span className="muted num">{job.status === "queued" ? "Waiting in queue" : timeLeft(job.etaSeconds)}</span>
            <Button size="sm" variant="ghost" loading={stop.isPending} onClick={() => stop.mutate({ type: "job.stop", jobId: job.id })}>
              Stop
            </Button>
          </>
        ) : null}
      </div>
      <ProgressBar done={job?.done ?? 0} total={Math.max(1, job?.total ?? 0)} label={typeof title === "string" ? title : "Progress"} />
      {detail ? <p className="faint jobStatusDetail">{detail}</p> : null}
    </div>
  );
}
