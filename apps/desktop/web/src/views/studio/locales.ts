import { aiRunReason } from "../../api/aiAnswer";
import type { LocaleDraft, LocaleFailure } from "../../api/types";

export type RowStatus = "ready" | "edited" | "failed" | "queued" | "missing";

export const rowStatusInfo: Record<RowStatus, { label: string; color: string }> = {
  ready: { label: "Ready", color: "var(--good)" },
  edited: { label: "Edited by you", color: "var(--warn)" },
  failed: { label: "Failed", color: "var(--bad)" },
  queued: { label: "Writing", color: "var(--ink-3)" },
  missing: { label: "Not written", color: "var(--ink-3)" },
};

const failedHere = (draft: LocaleDraft, failed: readonly LocaleFailure[]) => failed.some((f) => f.locale.toLowerCase() === draft.locale.toLowerCase());

export function rowStatus(draft: LocaleDraft, failed: readonly LocaleFailure[], busy: boolean): RowStatus {
  if (draft.status === "ready") return "ready";
  if (draft.status === "edited") return "edited";
  if (failedHere(draft, failed)) return "failed";
  return busy ? "queued" : "missing";
}

export function localeSummary(locales: readonly LocaleDraft[]) {
  const written = locales.filter((l) => l.status !== "pending");
  return {
    written: written.length,
    changes: written.reduce((sum, l) => sum + l.metrics.changes, 0),
    stores: written.filter((l) => l.metrics.changes > 0).length,
    total: locales.length,
  };
}

const names = (() => {
  try {
    return new Intl.DisplayNames(["en"], { type: "language" });
  } catch {
    return null;
  }
})();

// The English name of a store locale; its code when none is known.
export function languageName(locale: string): string {
  try {
    const name = names?.of(locale.replace("_", "-"));
    return name && name !== locale ? name : locale;
  } catch {
    return locale;
  }
}

export type SortKey = "language" | "reach" | "changes";
export type Sort = { key: SortKey; descending: boolean };

const collator = new Intl.Collator();

// Measured rows first, then rows without a value, then pending ones, in
// whichever direction: only the measured rows follow it.
export function sortLocales(locales: readonly LocaleDraft[], sort: Sort): LocaleDraft[] {
  const byName = (a: LocaleDraft, b: LocaleDraft) => collator.compare(languageName(a.locale), languageName(b.locale));
  if (sort.key === "language") return [...locales].sort((a, b) => (sort.descending ? -1 : 1) * byName(a, b));
  const value = (l: LocaleDraft) => (l.status === "pending" ? null : sort.key === "reach" ? l.metrics.reach : l.metrics.changes);
  const rank = (l: LocaleDraft) => (l.status === "pending" ? 2 : value(l) === null ? 1 : 0);
  return [...locales].sort((a, b) => {
    const r = rank(a) - rank(b);
    if (r !== 0) return r;
    if (rank(a) === 0) {
      const d = (value(a) ?? 0) - (value(b) ?? 0);
      if (d !== 0) return sort.descending ? -d : d;
    }
    return byName(a, b);
  });
}

// A header click: the active column turns round; another starts its own way.
export const nextSort = (sort: Sort, key: SortKey): Sort =>
  sort.key === key ? { key, descending: !sort.descending } : { key, descending: key !== "language" };

// How many languages are written and not among the failed ones.
export const savedBesides = (locales: readonly LocaleDraft[], failed: readonly LocaleFailure[]) =>
  locales.filter((l) => l.status !== "pending" && !failedHere(l, failed)).length;

// The head of the list of languages a localization left unwritten: "the
// others are saved" only where other languages are.
export function unwrittenText(failed: number, saved: number): string {
  const head = failed === 1 ? (saved > 0 ? "One language wasn't written." : "The language wasn't written.") : `${failed} languages weren't written.`;
  return saved > 0 ? `${head} The others are saved.` : head;
}

export type FailureGroup = { locales: string[]; text: string; details: string[] };

// Languages that failed for the same reason, told once: the reason's words
// (the AI's refused answer in words), with each language's raw text for
// "Details" where the words replace it.
export function groupFailures(failures: readonly LocaleFailure[]): FailureGroup[] {
  const groups: FailureGroup[] = [];
  for (const failure of failures) {
    const reason = aiRunReason(failure.reason);
    let group = groups.find((g) => g.text === reason.text);
    if (!group) groups.push((group = { locales: [], text: reason.text, details: [] }));
    group.locales.push(failure.locale);
    if (reason.detail !== null) group.details.push(`${failure.locale}: ${reason.detail}`);
  }
  return groups;
}
