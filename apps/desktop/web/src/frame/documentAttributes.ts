import { useEffect } from "react";
import type { Settings, Store } from "../api/types";

// Read by public/theme.js before the first paint of the next start.
const THEME_KEY = "vantorium.theme";

function rememberTheme(theme: Settings["theme"]): void {
  try {
    if (theme === "system") localStorage.removeItem(THEME_KEY);
    else localStorage.setItem(THEME_KEY, theme);
  } catch {
    // Only the next start's first frames miss it.
  }
}

// Keeps the root element's store, theme and blur attributes in step. Until
// the settings are known the theme stays as the start left it.
export function applyDocumentAttributes(root: HTMLElement, store: Store, settings: Settings | undefined): void {
  root.dataset.store = store;
  root.dataset.blur = String(settings?.blurMode ?? false);
  if (!settings) return;
  if (settings.theme === "system") delete root.dataset.theme;
  else root.dataset.theme = settings.theme;
  rememberTheme(settings.theme);
}

export function useDocumentAttributes(store: Store, settings: Settings | undefined): void {
  useEffect(() => {
    applyDocumentAttributes(document.documentElement, store, settings);
  }, [store, settings]);
}
