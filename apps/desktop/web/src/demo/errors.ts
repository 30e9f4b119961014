import type { ApiError, ErrorAction, ErrorCode, Store } from "../api/types";
import type { Memory } from "./context";

// A failure of a demo command or action, in the engine's error shape and
// with the engine's codes.
export class DemoError extends Error {
  constructor(
    readonly code: ErrorCode,
    message: string,
    readonly action?: ErrorAction,
  ) {
    super(message);
  }
}

export function fail(code: ErrorCode, message: string, action?: ErrorAction): never {
  throw new DemoError(code, message, action);
}

export const notFound = {
  project: () => fail("not_found", "That project no longer exists."),
  keyword: () => fail("not_found", "That keyword no longer exists."),
};

export const unknownVariant = (member: string, value: unknown) =>
  fail("invalid_input", `"${member}": unknown variant \`${String(value)}\``);

// The failure as the page receives it.
export function toApiError(failure: unknown): ApiError {
  if (failure instanceof DemoError) {
    return failure.action ? { code: failure.code, message: failure.message, action: failure.action } : { code: failure.code, message: failure.message };
  }
  return { code: "internal", message: failure instanceof Error ? failure.message : String(failure) };
}

const storeHosts: Record<Store, string> = { apple: "itunes.apple.com", google: "play.google.com" };
const storeSubjects: Record<Store, string> = { apple: "the App Store", google: "Google Play" };

// What the engine's store clients say when the computer has no internet:
// their own words, then the HTTP layer's.
export const unreachableText = (store: Store) =>
  `could not reach ${storeSubjects[store]}: transport error: Could not resolve host: ${storeHosts[store]}`;

// A job that reaches the store fails while the demo is offline.
export const failsOffline = (memory: Memory, store: Store) => (memory.offline ? { failWith: unreachableText(store) } : {});
