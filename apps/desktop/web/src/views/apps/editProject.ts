import type { Schedule } from "../../api/types";

export const MAX_BRIEF = 4000;

export const SCHEDULES: { value: Schedule; label: string }[] = [
  { value: "inherit", label: "Use global schedule" },
  { value: "off", label: "Off" },
  { value: "daily", label: "Daily" },
  { value: "weekly", label: "Weekly" },
  { value: "biweekly", label: "Every two weeks" },
  { value: "monthly", label: "Monthly" },
];

// The app-wide schedule of Settings: no "inherit", since it is what apps
// inherit, and its choices read as frequencies.
const GLOBAL_LABELS: Partial<Record<Schedule, string>> = { daily: "Every day", weekly: "Every week", monthly: "Every month" };
export const GLOBAL_SCHEDULES: { value: Schedule; label: string }[] = SCHEDULES.filter((s) => s.value !== "inherit").map((s) => ({
  ...s,
  label: GLOBAL_LABELS[s.value] ?? s.label,
}));

// Same markets regardless of order.
export const sameSet = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((c) => b.includes(c));

export type EditErrors = { name: string | null; brief: string | null; markets: string | null };

export function editErrors(name: string, brief: string, markets: readonly string[]): EditErrors {
  return {
    name: name.trim() ? null : "Give the app a name.",
    brief: brief.length > MAX_BRIEF ? `Keep the brief under ${MAX_BRIEF.toLocaleString()} characters.` : null,
    markets: markets.length ? null : "Pick at least one market.",
  };
}

// The keyword field's entries, trimmed, blanks dropped.
export const keywordChips = (field: string | null | undefined) =>
  (field ?? "").split(",").map((k) => k.trim()).filter(Boolean);

const languageNames = typeof Intl.DisplayNames === "function" ? new Intl.DisplayNames(["en"], { type: "language" }) : null;

export function languageName(code: string, english: boolean): string {
  if (english) return "English";
  try {
    return languageNames?.of(code) ?? code;
  } catch {
    return code;
  }
}
