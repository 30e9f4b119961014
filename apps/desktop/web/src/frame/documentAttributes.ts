import { useEffect } from "react";
import type { Settings, Store } from "../api/types";

// Keeps the root element's store, theme and blur attributes in step.
export function applyDocumentAttributes(root: HTMLElement, store: Store, settings: Settings | undefined): void {
  root.dataset.store = store;
  const theme = settings?.theme ?? "system";
  if (theme === "system") delete root.dataset.theme;
  else root.dataset.theme = theme;
  root.dataset.blur = String(settings?.blurMode ?? false);
}

export function useDocumentAttributes(store: Store, settings: Settings | undefined): void {
  useEffect(() => {
    applyDocumentAttributes(document.documentElement, store, settings);
  }, [store, settings]);
}
