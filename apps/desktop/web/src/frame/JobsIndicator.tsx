import { useQuery } from "@tanstack/react-query";
import { Activity, Square } from "lucide-react";
import { useState } from "react";
import { useDispatchAction } from "../api/dispatchAction";
import { reads } from "../cache/reads";
import { timeLeft } from "../format/time";
import { Button } from "../ui/Button";
import { Popover } from "../ui/Popover";
import { ProgressBar } from "../ui/ProgressBar";
import { Spinner } from "../ui/Spinner";
import { activeJobs } from "./badges";
import { uiStore } from "../state/uiStore";

const LISTED = 5;

export function JobsIndicator() {
  const jobs = activeJobs(useQuery(reads.snapshot()).data?.jobs);
  const stop = useDispatchAction();
  const [anchor, setAnchor] = useState<HTMLButtonElement | null>(null);
  const [open, setOpen] = useState(false);
  if (jobs.length === 0 && !open) return null;
  return (
    <>
      <Button
        ref={setAnchor}
        variant="ghost"
        className="jobsBtn"
        icon={jobs.length > 0 ? <Spinner /> : <Activity size={16} />}
        aria-label={`${jobs.length} jobs running`}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <span className="num">{jobs.length}</span>
      </Button>
      <Popover anchor={anchor} open={open} onClose={() => setOpen(false)} width={340} label="Running jobs">
        <div className="jobsPop">
          {jobs.length === 0 ? <p className="muted">All jobs finished.</p> : null}
          {jobs.slice(0, LISTED).map((job) => (
            <div key={job.id} className="jobRow">
              <div className="jobLine">
                <span className="jobLabel">{job.label}</span>
                <Button
                  variant="ghost"
                  size="sm"
                  icon={<Square size={12} />}
                  aria-label={`Stop ${job.label}`}
                  onClick={() => stop.mutate({ type: "job.stop", jobId: job.id })}
                >
                  Stop
                </Button>
              </div>
              <div className="jobLine">
                <ProgressBar done={job.done} total={job.total} label={job.label} />
                <span className="jobTime faint num">{job.status === "queued" ? "Waiting" : timeLeft(job.etaSeconds)}</span>
              </div>
            </div>
          ))}
          <Button
            variant="ghost"
            size="sm"
            onClick={() => {
              setOpen(false);
              uiStore.getState().go("jobs");
            }}
          >
            All jobs
          </Button>
        </div>
      </Popover>
    </>
  );
}
