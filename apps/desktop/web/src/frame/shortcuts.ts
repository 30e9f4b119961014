import { useEffect } from "react";
import { mainViews } from "./views";
import { uiStore, type ViewId } from "../state/uiStore";

export type ShortcutKey = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">;
export type Shortcut = { kind: "palette" } | { kind: "assistant" } | { kind: "view"; view: ViewId };

// The frame's shortcut for a key press, if any.
export function matchShortcut(event: ShortcutKey): Shortcut | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  const key = event.key.toLowerCase();
  if (key === "k") return { kind: "palette" };
  if (key === "j") return { kind: "assistant" };
  if (event.shiftKey || event.altKey) return null;
  const view = mainViews.find((v) => v.key === key);
  return view ? { kind: "view", view: view.view } : null;
}

function run(shortcut: Shortcut): void {
  const ui = uiStore.getState();
  if (shortcut.kind === "palette") ui.setPalette(true);
  else if (shortcut.kind === "assistant") ui.setAssistant(!ui.assistantOpen);
  else ui.go(shortcut.view);
}

// Listens on the whole window, text fields included, while mounted.
export function useGlobalShortcuts(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const shortcut = matchShortcut(event);
      if (!shortcut) return;
      event.preventDefault();
      run(shortcut);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
