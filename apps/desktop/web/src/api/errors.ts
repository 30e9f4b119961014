import type { AiErrorKind, ApiError, ErrorCode } from "./types";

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

// What the page says for each code: a sentence for a person with the next
// step. The engine's own text is for support and sits behind "Details".
const textByCode: Record<ErrorCode, string> = {
  invalid_input: "Vantorium couldn't use what was entered. Check it and try again.",
  not_found: "That item no longer exists. It may have been removed in the meantime.",
  conflict: "That clashes with something that already exists. Change it and try again.",
  storage_error: "Vantorium couldn't save or read its data. Try again; if it keeps happening, restart Vantorium.",
  internal: "Something went wrong inside Vantorium. Try again; if it keeps happening, send feedback with the details.",
  cancelled: "The work was stopped before it finished. Start it again when you're ready.",
  unsupported: "This isn't available in this version of Vantorium yet.",
  unauthorized: "The account was refused. Check its sign-in or key in Settings.",
  rate_limited: "The store is asking us to slow down. Wait a few minutes, then try again.",
  store_error: "The store answered with an error. Try again in a few minutes.",
  network_error: "Vantorium couldn't reach the internet. Check that this computer is online, then try again.",
  secret_store_error: "Vantorium couldn't use the system keyring. Unlock it or check that it is running, then try again.",
  ai_not_configured: "This needs AI. Set up an AI agent in Settings first.",
  ai_error: "The AI agent didn't finish the task. Try again, or check the AI set-up in Settings.",
  console_error: "The store console answered with an error. Check the account in Settings, then try again.",
  delivery_failed: "The alert couldn't be delivered. Check the delivery settings, then try again.",
  popularity_error: "Popularity couldn't be fetched. Check the popularity source in Settings, then try again.",
  path_not_allowed: "That file can't be used from here. Move it to your Downloads, Desktop or Documents folder, or import it from the app.",
  console_not_connected: "This needs a developer account that can edit this app. Connect one in Settings › Store consoles.",
  not_approved: "Nothing was published: the publish wasn't approved in Vantorium. Ask again when you're at the computer.",
  server_error: "Vantorium's service answered with an error. Try again in a few minutes.",
  update_failed: "The update couldn't be checked or installed. Try again later, or download the newest version from the website.",
  unknown_command: newerEngineText,
};

// AI failures say more than "ai_error": what went wrong with the agent.
const textByAiKind: Record<AiErrorKind, string> = {
  not_installed: "The AI agent isn't installed on this computer. Set it up in Settings.",
  not_signed_in: "The AI agent isn't signed in. Sign in from the AI set-up in Settings.",
  rate_limited: "The AI service is busy or your plan's limit is reached. Wait a while, then try again.",
  timed_out: "The AI agent took too long to answer. Try again.",
  invalid_output: "The AI agent's answer couldn't be used. Try again.",
  empty_answer: "The AI agent gave no answer. Try again.",
  model_unavailable: "Your AI account can't use the chosen model. Pick another model in Settings.",
  update_required: "The AI agent is too old for the chosen model. Update it or pick another version in Settings.",
  failed: "The AI agent didn't finish the task. Try again, or check the AI set-up in Settings.",
  cancelled: "The AI task was stopped before it finished.",
};

export function friendlyMessage(error: ApiError): string {
  if (error.code === "ai_error" && error.aiKind !== undefined) return textByAiKind[error.aiKind];
  return textByCode[error.code] ?? textByCode.internal;
}

// A failure that never reached `peer` (offline, a refused connection, a
// time-out), said where the page knows who the peer is: "The App Store",
// "App Store Connect". None for any other failure.
export function unreachableText(error: ApiError, peer: string): string | undefined {
  return error.code === "network_error" ? `${peer} couldn't be reached. Check your internet connection, then try again.` : undefined;
}

// The engine's own words, for support; none when they add nothing to the
// sentence shown (the code's own unless a view words it for its place).
export function errorDetail(error: ApiError, shown = friendlyMessage(error)): string | null {
  const detail = error.message.trim();
  return detail === "" || detail === shown ? null : detail;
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
