import { useQuery } from "@tanstack/react-query";
import {
  Activity,
  FileInput,
  Flame,
  Languages,
  Lightbulb,
  MessageSquare,
  PenLine,
  Radar,
  RefreshCw,
  Sparkles,
  Upload,
  type LucideIcon,
} from "lucide-react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Job, JobKind } from "../../api/types";
import { reads } from "../../cache/reads";
import { PageHead, PageSection } from "../../frame/PageSection";
import { EmptyState } from "../../ui/EmptyState";
import { ProgressBar } from "../../ui/ProgressBar";
import { isActiveJob } from "../../frame/badges";
import { JobFailure } from "./JobFailure";
import { Button } from "../../ui/Button";
import { endedUnfinished, jobMeta, jobProgressText, pauseText, retryAction } from "./jobs";
import "./jobs.css";

const kindIcons: Record<JobKind, LucideIcon> = {
  check: Radar,
  popularity: Flame,
  brainstorm: Lightbulb,
  suggest: Sparkles,
  localize: Languages,
  optimizer: PenLine,
  publish: Upload,
  import: FileInput,
  resync: RefreshCw,
  assistant: MessageSquare,
};

const sections = [
  { title: "Running", holds: (job: Job) => job.status === "running" },
  { title: "Waiting", holds: (job: Job) => job.status === "queued" },
  { title: "Finished", holds: (job: Job) => !isActiveJob(job) },
];

export function JobsView() {
  const snapshot = useQuery(reads.snapshot());
  const jobs = snapshot.data?.jobs ?? [];
  const names = new Map((snapshot.data?.projects ?? []).map((p) => [p.id, p.name]));
  return (
    <PageSection label="Jobs">
      <PageHead title="Jobs" subtitle="Rank checks, AI drafts and publishing run here. Manual jobs go first, then the smallest." />
      {jobs.length === 0 ? (
        <EmptyState
          icon={<Activity size={28} />}
          heading="Nothing running"
          text="Rank checks you start, scheduled checks and AI drafts show up here with progress and time left."
        />
      ) : (
        sections.map(({ title, holds }) => {
          const shown = jobs.filter(holds);
          if (shown.length === 0) return null;
          return (
            <section key={title} className="listGroup" aria-label={title}>
              <h2 className="listGroupHeading">
                {title} <span className="faint num">{shown.length}</span>
              </h2>
              <ul className="listGroupItems">
                {shown.map((job) => (
                  <JobItem key={job.id} job={job} projectName={job.projectId ? (names.get(job.projectId) ?? null) : null} />
                ))}
              </ul>
            </section>
          );
        })
      )}
    </PageSection>
  );
}

function JobItem({ job, projectName }: { job: Job; projectName: string | null }) {
  const Icon = kindIcons[job.kind];
  const pause = pauseText(job);
  return (
    <li className="jobItem" aria-label={job.label} data-status={job.status}>
      <Icon size={18} className="jobIcon" aria-hidden />
      <div className="jobBody">
        <strong>{job.label}</strong>
        <span className="muted jobMeta">{jobMeta(job, projectName)}</span>
        {job.status === "failed" ? <JobFailure job={job} /> : job.error ? <p className="muted">{job.error}</p> : null}
        {pause ? <p className="muted">{pause}</p> : null}
        {endedUnfinished(job) ? null : (
          <div className="jobProgress">
            <ProgressBar done={job.done} total={job.total} label={`${job.label} progress`} />
            <span className="faint num">{jobProgressText(job)}</span>
          </div>
        )}
      </div>
      <JobAction job={job} />
    </li>
  );
}

function JobAction({ job }: { job: Job }) {
  const send = useDispatchAction();
  const retry = retryAction(job);
  if (isActiveJob(job)) {
    return (
      <Button size="sm" variant="danger" aria-label={`Stop ${job.label}`} loading={send.isPending} onClick={() => send.mutate({ type: "job.stop", jobId: job.id })}>
        Stop
      </Button>
    );
  }
  if (!retry) return null;
  return (
    <Button size="sm" aria-label={`Retry ${job.label}`} loading={send.isPending} onClick={() => send.mutate(retry)}>
      Retry
    </Button>
  );
}
