import { unreachableText } from "../../api/errors";
import type { ApiError, Job, ProjectSummary } from "../../api/types";
import { storePeers } from "../../format/labels";
import { lastFailure } from "../jobs/failedJobs";
import { jobFailure } from "../jobs/jobs";

const NONE_CLOSED: ReadonlySet<string> = new Set();

// The app's last set-up, which reads its listing from the store, when it
// failed: the listing was then never read, whether or not the user closed
// the failure's line elsewhere.
export const failedSetup = (jobs: readonly Job[] | undefined, projectId: string): Job | null =>
  lastFailure(jobs, projectId, ["resync"], NONE_CLOSED);

// A job keeps only the engine's words, not its error's code; the store
// clients begin them with these for a store that was never reached
// ("could not reach the App Store: …").
const STORE_UNREACHED = /^could not reach /;

// Why the live listing shows no text: an idea has no listing; an app whose
// set-up failed was never read (offline, said as the rest of the window
// says it); else the store's listing is empty.
export function emptyListingText(project: Pick<ProjectSummary, "kind" | "store">, setup: Job | null): string {
  if (project.kind === "brainstorm") return "This is an idea without a store listing yet. Options will be written from the phrases you track.";
  if (!setup) return "No listing text was found for this app. Options will be written from the phrases you track.";
  const message = setup.error ?? "";
  const failure: ApiError = { code: STORE_UNREACHED.test(message) ? "network_error" : "store_error", message };
  return unreachableText(failure, storePeers[project.store]) ?? jobFailure(setup).text;
}
