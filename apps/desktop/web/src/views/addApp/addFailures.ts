import { errorDetail, withoutStop, type ApiError } from "../../api/errors";

// What an add that failed without a reason says, on every tab.
export const ADD_FAILED = "Couldn't add that app.";

// The own apps block when the console's apps couldn't be read: the
// engine's reason inside the sentence; a technical one ("App Store Connect
// API error 500: …") is left out of it and stays behind "Details".
export function ownAppsFailureText(error: ApiError, consoleName: string): string {
  const next = "Check the account in Settings › Store consoles.";
  if (errorDetail(error) !== null) return `Couldn't load your apps from ${consoleName}. ${next}`;
  return `Couldn't load your apps from ${consoleName}: ${withoutStop(error.message) || "unknown error"}. ${next}`;
}
