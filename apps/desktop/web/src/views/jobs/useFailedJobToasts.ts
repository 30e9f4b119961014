import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { aiSetupOf } from "../../api/aiAnswer";
import { commandClient } from "../../api/commandClient";
import { toastFailure } from "../../api/errorToast";
import { aiFixLabels } from "../../api/errors";
import type { Job, JobStatus, OptimizerState } from "../../api/types";
import { queryKeys } from "../../cache/queryKeys";
import { reads } from "../../cache/reads";
import { uiStore } from "../../state/uiStore";
import { toast, type ToastAction } from "../../ui/toast";
import { newlyFailed } from "./failedJobs";
import { AI_JOB_KINDS, jobFailure, retryAction } from "./jobs";

// The next step for a failed job: run it again, fix the AI set-up when that
// is the cause, or look at it.
function nextStep(job: Job, client: QueryClient): ToastAction {
  const optimizer = job.projectId === null ? undefined : client.getQueryData<OptimizerState>(queryKeys.optimizer(job.projectId));
  const retry = retryAction(job, optimizer);
  const setup = AI_JOB_KINDS.includes(job.kind) ? aiSetupOf(job.error ?? "") : null;
  if (setup !== null) {
    const fix = setup === "setup" ? null : setup;
    return { label: fix ? aiFixLabels[fix] : "Set up AI", run: () => uiStore.getState().openSettings("ai", fix) };
  }
  if (retry) return { label: "Retry", run: () => void commandClient.dispatch(retry).catch(toastFailure) };
  return { label: "Show jobs", run: () => uiStore.getState().go("jobs") };
}

// A toast for each job the user started that fails while the page is open;
// the jobs list keeps them all. Jobs that failed before the page loaded
// raise none.
export function useFailedJobToasts(): void {
  const client = useQueryClient();
  const jobs = useQuery(reads.snapshot()).data?.jobs;
  const known = useRef<Map<string, JobStatus> | null>(null);
  useEffect(() => {
    if (!jobs) return;
    const before = known.current;
    known.current = new Map(jobs.map((job) => [job.id, job.status]));
    if (!before) return;
    for (const job of newlyFailed(before, jobs)) {
      const { text, detail } = jobFailure(job);
      toast.error(`${job.label} failed. ${text}`, nextStep(job, client), detail ?? undefined);
    }
  }, [jobs, client]);
}
