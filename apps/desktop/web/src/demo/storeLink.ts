import type { Store } from "../api/types";
import { fail } from "./errors";
import { findMarket } from "./sample/markets";

const PACKAGE = /^[A-Za-z]\w*(\.\w+)+$/;

const badLink: Record<Store, string> = {
  apple: "Paste an App Store link (apps.apple.com/…/id123) or a numeric app id.",
  google: "Paste a Google Play link (play.google.com/store/apps/details?id=…) or a package name.",
};

// The app id of a store link or a bare id; bad_link when there is none.
export function readAppId(store: Store, text: string): string {
  const trimmed = text.trim();
  if (store === "apple") {
    const id = /id(\d{6,})/.exec(trimmed)?.[1] ?? (/^\d{6,}$/.test(trimmed) ? trimmed : null);
    return id ?? fail("invalid_input", badLink.apple);
  }
  const param = /[?&]id=([\w.]+)/.exec(trimmed)?.[1];
  return param ?? (PACKAGE.test(trimmed) ? trimmed : fail("invalid_input", badLink.google));
}

// The country a store link names, when it is a market of the store.
export function linkCountry(store: Store, text: string): string | null {
  const apple = /apps\.apple\.com\/([A-Za-z]{2})\//.exec(text)?.[1];
  const google = /[?&]gl=([A-Za-z]{2})/.exec(text)?.[1];
  const country = (apple ?? google)?.toLowerCase();
  return country && findMarket(store, country) ? country : null;
}
