import type { ApiError } from "../../api/errors";
import type { Store } from "../../api/types";

const linkForms: Record<Store, string> = {
  apple: "Paste an App Store link (apps.apple.com/…/id123) or a numeric app ID.",
  google: "Paste a Google Play link (play.google.com/store/apps/details?id=…) or a package name.",
};

// The engine refuses a link it cannot read in its URL reader's words
// ("invalid input: 'x': relative URL without a base", "not a Google Play app
// URL: x"); the field says what it takes instead. Other refusals (the app is
// already tracked) are shown as the engine says them.
export function linkRefusal(store: Store, error: ApiError): string | null {
  if (error.code !== "invalid_input") return null;
  return /^invalid input: '|^not a Google Play app URL: /.test(error.message) ? linkForms[store] : null;
}
