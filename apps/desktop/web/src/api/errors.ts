import { aiAnswerText } from "./aiAnswer";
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

// The two failures the page always words itself, whatever the message says.
export const fixedTexts = {
  notApproved: "Publish wasn't approved in the confirmation dialog, so nothing was sent to the store.",
  pathNotAllowed: "That file isn't allowed: agents may only use import or key files in your Downloads, Desktop or Documents folder.",
} as const;

const fixedByCode: Partial<Record<ErrorCode, string>> = {
  not_approved: fixedTexts.notApproved,
  path_not_allowed: fixedTexts.pathNotAllowed,
};

// The page's sentence for the codes whose messages are technical: a
// transport's, a library's or the database's wording, or a failure inside
// the program. Their raw text goes behind "Details". Every other engine
// message is written for people and is shown as it is.
const insideText = "Something went wrong inside Vantorium. Try again; if it keeps happening, send feedback with the details.";
const technicalByCode: Partial<Record<ErrorCode, string>> = {
  internal: insideText,
  invalid_input: "Vantorium couldn't use what was entered. Check it and try again.",
  storage_error: "Vantorium couldn't save or read its data. Try again; if it keeps happening, restart Vantorium.",
  store_error: "The store answered with an error. Try again in a few minutes.",
  network_error: "Vantorium couldn't reach the internet. Check that this computer is online, then try again.",
  secret_store_error: "Vantorium couldn't use the system keyring. Unlock it or check that it is running, then try again.",
  rate_limited: "The service is asking Vantorium to slow down. Wait a few minutes, then try again.",
  console_error: "The store console answered with an error. Check the account in Settings, then try again.",
  popularity_error: "The popularity source refused the request. Check it in Settings, then try again.",
  update_failed: "The update couldn't be checked or installed. Try again later, or download the newest version from the website.",
  unknown_command: newerEngineText,
};

// The page's sentence where the engine's message is empty.
const blankByCode: Partial<Record<ErrorCode, string>> = {
  cancelled: "The work was stopped before it finished. Start it again when you're ready.",
  not_found: "That item no longer exists. It may have been removed in the meantime.",
  invalid_input: "Vantorium couldn't use what was entered. Check it and try again.",
};

// The wordings of the layers under the engine, which it passes on inside a
// failure: each names its error kind first ("transport error: …", "HTTP 503
// from …", "database error: …", "upstream error 400: …") where the engine's
// own sentences say what happened. A failure kept as text only (a job's
// error) is told apart by them.
const technicalWordings: readonly RegExp[] = [
  // The HTTP client's, and the engine's note of a store it couldn't reach.
  /^(?:transport error|request timed out|invalid request|http client configuration error|http client): /,
  /^HTTP \d{3} from /,
  /^blocked by remote \(HTTP \d{3}\)/,
  /^could not reach [^:]+: /,
  // The store clients' ("not found: focus timer" is a search the store
  // answered with 404).
  /^(?:not found|Google Play parse error): /,
  /^(?:App Store response structure changed |no Apple storefront id)/,
  // The database's and the keyring's.
  /^(?:database error|json error|io error|background task failed|keychain error): /,
  /^database lock poisoned/,
  // The consoles' and the popularity sources' APIs; a popularity fetch
  // names the source first ("apple_ads: upstream error 500: …").
  /^(?:apple_ads|google_ads_planner|imported): /,
  /^(?:invalid input|network error|not configured|authentication failed|forbidden|unexpected response|unsupported): /,
  /^(?:upstream error \d+|rate limited \(retry after )/,
  /^(?:App Store Connect|Google Play) API error \d+: /,
  /^unexpected (?:App Store Connect|Google Play) response: /,
  /^(?:edit failed \(|pagination exceeded |refusing to send credentials |failed to sign )/,
  // The program's own failures inside.
  /^(?:the job crashed unexpectedly|job has no payload|xlsx export failed: )/,
];

// Whether a failure's text is a lower layer's wording rather than the
// engine's sentence for people.
export function isTechnicalText(text: string): boolean {
  const trimmed = text.trim();
  return technicalWordings.some((wording) => wording.test(trimmed));
}

// Whether the page words an error itself and keeps its message for Details.
function isTechnical(error: ApiError): boolean {
  if (error.code === "ai_error") return error.aiKind === "invalid_output";
  // The store, console and popularity clients name their error kind first
  // ("invalid input: orgId must be numeric"); the engine's own refusals of
  // what was entered are sentences.
  if (error.code === "invalid_input") return isTechnicalText(error.message);
  // A refused key is explained in the console's own words with what to check;
  // any other console failure is its API's or its transport's wording.
  if (error.code === "console_error") return error.action !== "replace_key";
  return technicalByCode[error.code] !== undefined;
}

// The engine writes short messages without a capital or a full stop
// ("pick between 1 and 4 core phrases"); shown alone they read as sentences.
export function asSentence(message: string): string {
  const text = message.trim();
  const first = text.charAt(0);
  const capital = first.toLowerCase() === first ? first.toUpperCase() + text.slice(1) : text;
  return /[.!?…]$/u.test(capital) ? capital : `${capital}.`;
}

export function friendlyMessage(error: ApiError): string {
  const fixed = fixedByCode[error.code];
  if (fixed !== undefined) return fixed;
  if (error.code === "ai_error" && error.aiKind === "invalid_output") return aiAnswerText(error.message);
  if (isTechnical(error)) return technicalByCode[error.code] ?? insideText;
  if (error.code === "cancelled" || error.message.trim() === "") return blankByCode[error.code] ?? FALLBACK;
  return asSentence(error.message);
}

// A failure that never reached `peer` (offline, a refused connection, a
// time-out), said where the page knows who the peer is: "The App Store",
// "App Store Connect". None for any other failure.
export function unreachableText(error: ApiError, peer: string): string | undefined {
  return error.code === "network_error" ? `${peer} couldn't be reached. Check your internet connection, then try again.` : undefined;
}

// A message without its closing full stop, to be quoted inside a sentence.
export const withoutStop = (message: string) => message.trim().replace(/[.!?…]+$/u, "");

// A failure's own words, or the view's `fallback` where it has none.
export function orFallback(error: ApiError, fallback: string): ApiError | string {
  return error.message.trim() === "" ? fallback : error;
}

// The raw words behind "Details": only where something else was shown in
// their place (the page's sentence, or the words a view chose for its
// place, `shown`, unless those quote them), and they say something.
export function errorDetail(error: ApiError, shown = friendlyMessage(error)): string | null {
  if (error.code === "cancelled") return null;
  const detail = error.message.trim();
  if (detail === "" || shown.includes(withoutStop(detail))) return null;
  const replaced = shown !== friendlyMessage(error) || isTechnical(error) || fixedByCode[error.code] !== undefined;
  return replaced ? detail : null;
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
