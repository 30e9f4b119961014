import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { commandClient } from "../../api/commandClient";
import { toastFailure } from "../../api/errorToast";
import type { Job, JobKind, JobStatus } from "../../api/types";
import { reads } from "../../cache/reads";
import { uiStore } from "../../frame/uiStore";
import { toast, type ToastAction } from "../../ui/toast";
import { newlyFailed } from "./failedJobs";
import { failureTexts, retryAction } from "./jobs";

const AI_KINDS: readonly JobKind[] = ["brainstorm", "suggest", "localize", "optimizer", "assistant"];

// The next step for a failed job: run it again, fix the AI, or look at it.
function nextStep(job: Job): ToastAction {
  const retry = retryAction(job);
  if (retry) return { label: "Retry", run: () => void commandClient.dispatch(retry).catch(toastFailure) };
  if (AI_KINDS.includes(job.kind)) return { label: "AI settings", run: () => uiStore.getState().openSettings("ai") };
  return { label: "Show jobs", run: () => uiStore.getState().go("jobs") };
}

// A toast for each job the user started that fails while the page is open;
// the jobs list keeps them all. Jobs that failed before the page loaded
// raise none.
export function useFailedJobToasts(): void {
  const jobs = useQuery(reads.snapshot()).data?.jobs;
  const known = useRef<Map<string, JobStatus> | null>(null);
  useEffect(() => {
    if (!jobs) return;
    const before = known.current;
    known.current = new Map(jobs.map((job) => [job.id, job.status]));
    if (!before) return;
    for (const job of newlyFailed(before, jobs)) {
      toast.error(`${job.label} failed. ${failureTexts[job.kind]}`, nextStep(job), job.error ?? undefined);
    }
  }, [jobs]);
}
