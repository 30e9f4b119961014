import type { Settings } from "../api/types";

export const STORAGE_KEY = "vantorium.demo.v1";

// Settings saved earlier, laid over the sample ones (one level deep).
export function readSavedSettings(sample: Settings): Settings {
  try {
    const raw = window.localStorage.getItem(STORAGE_KEY);
    const saved = raw ? (JSON.parse(raw) as { settings?: Partial<Settings> }).settings : undefined;
    return saved && typeof saved === "object" ? { ...sample, ...saved } : sample;
  } catch {
    return sample;
  }
}

export function writeSettings(settings: Settings): void {
  try {
    window.localStorage.setItem(STORAGE_KEY, JSON.stringify({ settings }));
  } catch {
    // Storage may be full or off; the demo runs on without it.
  }
}
