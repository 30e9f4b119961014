import { uiStore } from "../state/uiStore";
import { aiFixKind, aiFixLabels, type ApiError } from "./errors";

export type ErrorButton = { label: string; run: () => void };

// The button that leads to the fix of an error, when there is one.
export function errorActionButton(error: ApiError): ErrorButton | null {
  const { openSettings } = uiStore.getState();
  if (error.action === "setup_ai") {
    const fix = aiFixKind(error);
    return {
      label: fix ? aiFixLabels[fix] : "Set up AI",
      run: () => openSettings("ai", fix),
    };
  }
  if (error.action === "connect_console") {
    return { label: "Connect console", run: () => openSettings("consoles") };
  }
  return null;
}
