import { aiRunReason, aiSetupOf } from "../../api/aiAnswer";
import { asSentence, isTechnicalText } from "../../api/errors";
import type { Action, Job, JobKind, JobStatus, OptimizerState } from "../../api/types";
import { timeAgo, timeLeft } from "../../format/time";
import { isActiveJob } from "../../frame/badges";

export const statusLabels: Record<JobStatus, string> = {
  queued: "Waiting",
  running: "Running",
  done: "Done",
  failed: "Failed",
  stopped: "Stopped",
};

// The page's sentence for a failed job of each kind, where the engine's
// reason is technical or missing: what failed and what to do next.
export const failureTexts: Record<JobKind, string> = {
  check: "The rank check didn't finish. Check that this computer is online, then retry.",
  popularity: "Popularity couldn't be fetched. Check the popularity source in Settings, then retry.",
  brainstorm: "The AI couldn't finish the ideas. Check the AI set-up in Settings, then try again.",
  suggest: "The AI couldn't finish the suggestions. Check the AI set-up in Settings, then try again.",
  localize: "The AI couldn't finish the translation. Check the AI set-up in Settings, then try again.",
  optimizer: "The AI couldn't finish the listing draft. Check the AI set-up in Settings, then try again.",
  publish: "Publishing didn't finish. Check the store console account in Settings, then try again.",
  import: "The import didn't finish. Check the file, then import it again.",
  resync: "The app's details couldn't be loaded from the store. Check that this computer is online, then retry.",
  assistant: "The assistant couldn't finish. Check the AI set-up in Settings, then ask again.",
};

export const AI_JOB_KINDS: readonly JobKind[] = ["brainstorm", "suggest", "localize", "optimizer", "assistant"];

// Why a failed job failed, in words for a person, and the raw text for
// "Details" where other words replace it. A job keeps its reason as text
// only: the engine's own sentence ("Connect Apple Ads or Google Ads (or
// import a file) first.") is shown as it is; a lower layer's wording (the
// HTTP client's, the database's, an API's, a failure inside the program)
// gets the kind's sentence. An AI job whose AI set-up is the cause points
// to the settings; its other reasons are the AI client's words, or the
// answer checks' put in words.
export function jobFailure(job: Job): { text: string; detail: string | null } {
  const error = job.error?.trim() ?? "";
  if (error === "") return { text: failureTexts[job.kind], detail: null };
  const isAi = AI_JOB_KINDS.includes(job.kind);
  if (isTechnicalText(error) || (isAi && aiSetupOf(error) !== null)) return { text: failureTexts[job.kind], detail: error };
  return isAi ? aiRunReason(error) : { text: asSentence(error), detail: null };
}

export const isListingLocalization = (job: Job) => job.kind === "optimizer" && /^Localizing listing/.test(job.label);

// The action that runs a failed or stopped job again, for the kinds that can
// simply be run again. A studio run is repeated from the project's listing
// document when the page holds it (the language, or which run failed).
export function retryAction(job: Job, optimizer?: OptimizerState): Action | null {
  const { projectId } = job;
  if (projectId === null || (job.status !== "failed" && job.status !== "stopped")) return null;
  if (job.kind === "check") return { type: "check.run", projectId, force: true };
  if (job.kind === "popularity") return { type: "popularity.fetch", projectId };
  if (job.kind === "resync") return { type: "project.resync", id: projectId };
  if (job.kind !== "optimizer" || optimizer?.projectId !== projectId) return null;
  if (isListingLocalization(job)) return { type: "optimizer.localize", projectId, remaining: true, scope: optimizer.localizeScope };
  if (optimizer.lastError?.kind === "more") return { type: "optimizer.more", projectId, count: 2 };
  return { type: "optimizer.start", projectId, locale: optimizer.mainLocale ?? "en-US" };
}

// A failed or stopped job: a progress bar would read as work done (a failed
// job may have counted every unit), so its row shows why it ended instead.
export const endedUnfinished = (job: Job): boolean => job.status === "failed" || job.status === "stopped";

// "Failed · Photo Lab · scheduled · 5 min ago"
export function jobMeta(job: Job, projectName: string | null, now = Date.now()): string {
  return [
    statusLabels[job.status],
    projectName,
    job.manual ? null : "scheduled",
    job.finishedAt ? timeAgo(job.finishedAt, now) : null,
  ]
    .filter((part) => part !== null)
    .join(" · ");
}

// "3/40 · 2 min left"; a waiting job with an estimate: "0/40 · about 2 min once started".
export function jobProgressText(job: Job): string {
  const count = `${Math.round(job.done)}/${Math.round(job.total)}`;
  if (job.status === "running") return `${count} · ${timeLeft(job.etaSeconds)}`;
  if (job.status === "queued" && job.etaSeconds !== null) {
    return `${count} · about ${timeLeft(job.etaSeconds).replace(/ left$/, "")} once started`;
  }
  return count;
}

// Shown while an active job waits out the store's throttling.
export function pauseText(job: Job): string | null {
  if (!isActiveJob(job) || job.pausedUntil === null) return null;
  const until = new Date(job.pausedUntil);
  if (Number.isNaN(until.getTime())) return null;
  const two = (n: number) => String(n).padStart(2, "0");
  const time = `${two(until.getHours())}:${two(until.getMinutes())}`;
  return `The store is slowing us down. Resumes by itself at ${time}.`;
}
