import type { ApiError } from "./types";

export type { ApiError };

const FALLBACK = "Something went wrong.";

function isApiError(value: unknown): value is ApiError {
  if (typeof value !== "object" || value === null) return false;
  const { code, message } = value as Record<string, unknown>;
  return typeof code === "string" && typeof message === "string";
}

function pick(value: ApiError): ApiError {
  return value.action === undefined
    ? { code: value.code, message: value.message }
    : { code: value.code, message: value.message, action: value.action };
}

// Any failure value as the one error shape the page knows.
export function normalizeError(failure: unknown): ApiError {
  if (isApiError(failure)) return pick(failure);
  if (typeof failure === "string") {
    try {
      const parsed: unknown = JSON.parse(failure);
      if (isApiError(parsed)) return pick(parsed);
    } catch {
      // Not JSON: the text itself is the message.
    }
    return { code: "internal", message: failure };
  }
  if (failure instanceof Error) return { code: "internal", message: failure.message || FALLBACK };
  return { code: "internal", message: FALLBACK };
}

export const fixedTexts = {
  notApproved:
    "Publish wasn't approved in the confirmation dialog, so nothing was sent to the store.",
  pathNotAllowed:
    "That file isn't allowed: agents may only use import or key files in your Downloads, Desktop or Documents folder.",
} as const;

const textByCode: Record<string, string> = {
  not_approved: fixedTexts.notApproved,
  path_not_allowed: fixedTexts.pathNotAllowed,
};

export function friendlyMessage(error: ApiError): string {
  return textByCode[error.code] ?? error.message;
}

export type AiFixKind = "model" | "version";

export const aiFixLabels: Record<AiFixKind, string> = {
  model: "Pick another model",
  version: "Pick another version",
};

export function aiFixKind(error: ApiError): AiFixKind | null {
  if (error.action !== undefined && error.action !== "setup_ai") return null;
  const text = error.message.toLowerCase();
  const at = text.indexOf("isn't available in your");
  if (at >= 0 && text.indexOf("account or plan", at) >= 0) return "model";
  if (text.includes("too old for the selected model")) return "version";
  return null;
}

export const newerEngineText =
  "This needs a newer Vantorium engine. It works in the demo and arrives with the next update.";

// Whether the engine answering lacks the command the page called.
export function isMissingCommand(error: ApiError): boolean {
  if (error.code === "unknown_command") return true;
  const text = error.message.toLowerCase();
  const at = text.indexOf("command");
  return (at >= 0 && text.indexOf("not found", at) >= 0) || text.includes("unknown command");
}

// The text for a failure of a command an older engine may not have.
export function commandFailureText(error: ApiError): string {
  return isMissingCommand(error) ? newerEngineText : friendlyMessage(error);
}
