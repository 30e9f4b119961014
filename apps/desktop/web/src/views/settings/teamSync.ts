import { friendlyMessage, newerEngineText, normalizeError } from "../../api/errors";
import type { SyncRole, SyncStatus } from "../../api/pageTypes";
import { timeAgo } from "../../format/time";

// An engine older than the command: its own code, or words saying the
// command is not found or unknown.
export function isUnknownCommand(failure: unknown): boolean {
  const error = normalizeError(failure);
  return error.code === "unknown_command" || /command\b.*\b(not found|unknown)|unknown command/i.test(error.message);
}

// What the tab says when the status cannot be read.
export const syncReadFailureText = (failure: unknown): string =>
  isUnknownCommand(failure) ? newerEngineText : friendlyMessage(normalizeError(failure));

export type SyncTag = { text: string; tone: "bad" | "warn" | "good" };

export function syncTag(status: SyncStatus): SyncTag {
  if (status.state === "error") return { text: "Needs attention", tone: "bad" };
  if (status.state === "syncing") return { text: "Syncing", tone: "warn" };
  return { text: "Up to date", tone: "good" };
}

export const syncHelp = (status: SyncStatus, now = Date.now()): string => status.error ?? `Last synced ${timeAgo(status.lastSyncedAt, now)}`;

export const roleText: Record<SyncRole, string> = { owner: "Owner", editor: "Can edit", viewer: "Can view" };
