import type { ApiError, ErrorCode } from "./types";

export type { ApiError };

const FALLBACK = "Something went wrong.";

// An error object of the program, or of the demo: both answer with the
// engine's codes (ErrorCode).
function isApiError(value: unknown): value is ApiError {
  if (typeof value !== "object" || value === null) return false;
  const { code, message } = value as Record<string, unknown>;
  return typeof code === "string" && typeof message === "string";
}

function pick({ code, message, action, aiKind }: ApiError): ApiError {
  return {
    code,
    message,
    ...(action === undefined ? {} : { action }),
    ...(aiKind === undefined ? {} : { aiKind }),
  };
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

export const newerEngineText =
  "This needs a newer Vantorium engine. It works in the demo and arrives with the next update.";

// Codes whose text the page chooses over the message. unknown_command: the
// program in the window does not have a command this page calls.
const textByCode: Partial<Record<ErrorCode, string>> = {
  unknown_command: newerEngineText,
};

export function friendlyMessage(error: ApiError): string {
  return textByCode[error.code] ?? error.message;
}

export type AiFixKind = "model" | "version";

export const aiFixLabels: Record<AiFixKind, string> = {
  model: "Pick another model",
  version: "Pick another version",
};

// The AI setting that fixes an AI failure, from its kind: the model the
// account can't use, or the agent too old for the chosen model.
export function aiFixKind(error: ApiError): AiFixKind | null {
  if (error.action !== undefined && error.action !== "setup_ai") return null;
  if (error.aiKind === "model_unavailable") return "model";
  if (error.aiKind === "update_required") return "version";
  return null;
}
