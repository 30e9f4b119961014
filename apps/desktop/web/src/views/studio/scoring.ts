import type { CoverageField, Listing, ListingOption, OptionPhrase, Store } from "../../api/types";
import { formatSigned, MISSING } from "../../format/numbers";
import { fieldLabel, keywordFieldHidden, optimizerFields, readField, writeField, type ListingField } from "./fields";

export type DiffKind = "same" | "added" | "removed";
// A "same" piece holds each side's own text: the two compare equal but may
// differ in case, punctuation or spacing, and each side is shown as written.
export type DiffPiece = { text: string; kind: "added" | "removed" } | { text: string; kind: "same"; old: string };

export type Candidate = { id: string; label: string; listing: Listing; option: ListingOption | null };

export const CURRENT = "current";

// The live listing first, then every option in the document's order.
export const candidatesOf = (current: Listing, options: readonly ListingOption[]): Candidate[] => [
  { id: CURRENT, label: "Current", listing: current, option: null },
  ...options.map((o) => ({ id: o.id, label: o.label, listing: o.listing, option: o })),
];

const NOT_WORD = /[^\p{L}\p{N}]+/gu;
const SPACE = /^\s+$/u;

// Case and punctuation around a word do not count; a blank equals any blank.
// A token of punctuation alone ("&", "–") is compared as written, so it is
// never taken for a blank or for another sign.
function keyOf(token: string): string {
  if (SPACE.test(token)) return " ";
  const word = token.toLowerCase().replace(NOT_WORD, "");
  return word === "" ? token : word;
}

function merge(pieces: DiffPiece[]): DiffPiece[] {
  const merged: DiffPiece[] = [];
  for (const piece of pieces) {
    const last = merged[merged.length - 1];
    if (last?.kind === "same" && piece.kind === "same") {
      last.text += piece.text;
      last.old += piece.old;
    } else if (last && last.kind === piece.kind) last.text += piece.text;
    else merged.push({ ...piece });
  }
  return merged;
}

// Word by word; case, punctuation and spacing do not count as changes.
export function wordDiff(before: string, after: string): DiffPiece[] {
  const split = (text: string) => text.split(/(\s+)/).filter((t) => t !== "");
  const a = split(before);
  const b = split(after);
  const ka = a.map(keyOf);
  const kb = b.map(keyOf);
  const table = Array.from({ length: a.length + 1 }, () => new Array<number>(b.length + 1).fill(0));
  for (let i = a.length - 1; i >= 0; i--) {
    for (let j = b.length - 1; j >= 0; j--) {
      table[i][j] = ka[i] === kb[j] ? table[i + 1][j + 1] + 1 : Math.max(table[i + 1][j], table[i][j + 1]);
    }
  }
  const pieces: DiffPiece[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    if (ka[i] === kb[j]) {
      pieces.push({ text: b[j++], kind: "same", old: a[i++] });
    } else if (table[i + 1][j] >= table[i][j + 1]) {
      pieces.push({ text: a[i++], kind: "removed" });
    } else {
      pieces.push({ text: b[j++], kind: "added" });
    }
  }
  while (i < a.length) pieces.push({ text: a[i++], kind: "removed" });
  while (j < b.length) pieces.push({ text: b[j++], kind: "added" });
  return merge(pieces);
}

export type DiffSideName = "a" | "b";
export type SidePiece = { text: string; kind: DiffKind };

// What one side shows: its unchanged pieces in its own words, with its own
// changes (the removed ones on the old side, the added ones on the new).
export function sidePieces(pieces: readonly DiffPiece[], side: DiffSideName): SidePiece[] {
  const own = side === "a" ? "removed" : "added";
  return pieces.flatMap((p): SidePiece[] => {
    if (p.kind === "same") return [{ text: side === "a" ? p.old : p.text, kind: "same" }];
    return p.kind === own ? [{ text: p.text, kind: p.kind }] : [];
  });
}

export const keywordEntries = (field: string) =>
  field
    .split(",")
    .map((e) => e.trim())
    .filter((e) => e !== "");

// Entry by entry, ignoring case: the new entries in order, then the dropped ones.
export function keywordDiff(before: string, after: string): DiffPiece[] {
  const old = keywordEntries(before);
  const neu = keywordEntries(after);
  const find = (list: string[], entry: string) => list.find((e) => e.toLowerCase() === entry.toLowerCase());
  return [
    ...neu.map((e): DiffPiece => {
      const was = find(old, e);
      return was === undefined ? { text: e, kind: "added" } : { text: e, kind: "same", old: was };
    }),
    ...old.filter((e) => find(neu, e) === undefined).map((e): DiffPiece => ({ text: e, kind: "removed" })),
  ];
}

export const fieldDiff = (field: ListingField, before: string, after: string) =>
  field === "keywords" ? keywordDiff(before, after) : wordDiff(before, after);

export const changedFields = (store: Store, a: Listing, b: Listing): ListingField[] =>
  optimizerFields[store].filter((f) => readField(a, f).trim() !== readField(b, f).trim());

const phraseWords = (text: string) => text.toLowerCase().split(NOT_WORD).filter((w) => w !== "");

const coverageFields: Record<Store, readonly ListingField[]> = {
  apple: ["title", "subtitle", "keywords"],
  google: ["title", "short_description", "description"],
};

// The listing field that covers a phrase: the first holding all its words,
// else the field that spreads them (keyword field, full description).
export function coverageOf(store: Store, phrase: string, listing: Listing): CoverageField {
  const words = phraseWords(phrase);
  if (words.length === 0) return "none";
  const sets = coverageFields[store].map((f) => new Set(phraseWords(readField(listing, f))));
  const index = sets.findIndex((set) => words.every((w) => set.has(w)));
  if (index >= 0) return coverageFields[store][index];
  const union = new Set(sets.flatMap((s) => [...s]));
  if (words.every((w) => union.has(w))) return store === "apple" ? "keywords" : "description";
  return "none";
}

export type PoolPhrase = Omit<OptionPhrase, "coveredBy">;

// Every measured phrase of the document once (case-insensitively), first seen first.
export function phrasePool(options: readonly ListingOption[]): PoolPhrase[] {
  const seen = new Set<string>();
  const pool: PoolPhrase[] = [];
  for (const option of options) {
    for (const { phrase, volume, difficulty, popularity, rank } of option.phrases) {
      const key = phrase.toLowerCase();
      if (seen.has(key)) continue;
      seen.add(key);
      pool.push({ phrase, volume, difficulty, popularity, rank });
    }
  }
  return pool;
}

export type Covered = PoolPhrase & { coveredBy: CoverageField };

export function poolCoverage(store: Store, pool: readonly PoolPhrase[], candidate: Candidate): Covered[] {
  return pool.map((p) => {
    const own = candidate.option?.phrases.find((x) => x.phrase.toLowerCase() === p.phrase.toLowerCase());
    return { ...p, coveredBy: own ? own.coveredBy : coverageOf(store, p.phrase, candidate.listing) };
  });
}

export type Scorecard = { reach: number; difficulty: number; covered: number; total: number; impact: number | null };

export function scorecardOf(store: Store, options: readonly ListingOption[], candidate: Candidate): Scorecard | null {
  const first = options[0];
  if (!first) return null;
  const baseReach = first.reach - first.reachDelta;
  const baseDifficulty = first.difficulty - first.difficultyDelta;
  const reach = candidate.option ? candidate.option.reach : baseReach;
  const difficulty = candidate.option ? candidate.option.difficulty : baseDifficulty;
  const pool = phrasePool(options);
  const covered = poolCoverage(store, pool, candidate).filter((p) => p.coveredBy !== "none").length;
  const impact = baseReach > 0 ? Math.round(((reach - baseReach) / baseReach) * 100) : null;
  return { reach, difficulty, covered, total: pool.length, impact };
}

const byVolume = (missing: number) => (a: PoolPhrase, b: PoolPhrase) => (b.volume ?? missing) - (a.volume ?? missing);

// Two candidates as they can be compared: a live listing whose keyword
// field is unknown takes the other side's, so nothing is scored against a
// field that is only not visible.
export function comparable(store: Store, a: Candidate, b: Candidate): [Candidate, Candidate] {
  const known = (side: Candidate, other: Candidate): Candidate =>
    side.id === CURRENT && keywordFieldHidden(store, side.listing)
      ? { ...side, listing: writeField(side.listing, "keywords", readField(other.listing, "keywords")) }
      : side;
  return [known(a, b), known(b, a)];
}

export function gainsAndLosses(store: Store, options: readonly ListingOption[], a: Candidate, b: Candidate) {
  const pool = phrasePool(options);
  const ca = poolCoverage(store, pool, a);
  const cb = poolCoverage(store, pool, b);
  const gained = pool.filter((_, i) => cb[i].coveredBy !== "none" && ca[i].coveredBy === "none").sort(byVolume(-1));
  const lost = pool.filter((_, i) => ca[i].coveredBy !== "none" && cb[i].coveredBy === "none").sort(byVolume(-1));
  return { gained, lost };
}

export type Band = "unmeasured" | "easy" | "moderate" | "hard";

export function bandOf(difficulty: number | null | undefined): Band {
  if (difficulty === null || difficulty === undefined) return "unmeasured";
  if (difficulty < 35) return "easy";
  if (difficulty < 65) return "moderate";
  return "hard";
}

function topPhrase(option: ListingOption, field: CoverageField): OptionPhrase | null {
  let best: OptionPhrase | null = null;
  for (const p of option.phrases) {
    if (p.coveredBy !== field) continue;
    if (!best || (p.volume ?? 0) > (best.volume ?? 0)) best = p;
  }
  return best;
}

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

// "Option B" says little: such options are named after what leads their name.
export function optionTitle(option: ListingOption, options: readonly ListingOption[]): string {
  const label = option.label.trim();
  if (!/^option\s+[\p{L}\p{N}]+$/iu.test(label)) return option.label;
  const lead = topPhrase(option, "title");
  if (!lead) return option.label;
  const shared = options.some(
    (o) => o.id !== option.id && topPhrase(o, "title")?.phrase.toLowerCase() === lead.phrase.toLowerCase(),
  );
  const second = shared ? (topPhrase(option, "subtitle") ?? topPhrase(option, "short_description")) : null;
  return second ? `${capitalise(lead.phrase)} + ${second.phrase}` : `${capitalise(lead.phrase)} in name`;
}

const mention = (p: PoolPhrase) =>
  `\u201c${p.phrase}\u201d (difficulty ${p.difficulty ?? MISSING}, ${bandOf(p.difficulty)})`;

// Why an option is built as it is, sentence by sentence, against the live listing.
export function explanation(store: Store, option: ListingOption, options: readonly ListingOption[], current: Listing): string[] {
  const sentences: string[] = [];
  if (option.rationale.trim()) sentences.push(option.rationale.trim());
  for (const field of optimizerFields[store]) {
    if (field === "promotional_text" || field === "description") continue;
    const covered = option.phrases.filter((p) => p.coveredBy === field).sort((a, b) => (b.volume ?? 0) - (a.volume ?? 0));
    if (covered.length === 0) continue;
    const more = covered.length > 3 ? ` and ${covered.length - 3} more` : "";
    sentences.push(`${fieldLabel(store, field)} targets ${covered.slice(0, 3).map(mention).join(", ")}${more}.`);
  }
  const [live, self] = comparable(
    store,
    { id: CURRENT, label: "Current", listing: current, option: null },
    { id: option.id, label: option.label, listing: option.listing, option },
  );
  const { gained, lost } = gainsAndLosses(store, options, live, self);
  const parts: string[] = [];
  if (gained.length > 0) parts.push(`it newly covers ${gained.slice(0, 3).map(mention).join(", ")}`);
  if (lost.length > 0) parts.push(`it drops ${lost.slice(0, 3).map(mention).join(", ")}`);
  if (parts.length > 0) sentences.push(`Against your live listing, ${parts.join("; ")}.`);
  const quick = gained.find((p) => p.difficulty !== null && p.difficulty < 35);
  if (quick) sentences.push(`${mention(quick)} is the quickest win here.`);
  sentences.push(`Net: reach ${formatSigned(option.reachDelta)}, difficulty ${formatSigned(option.difficultyDelta)} versus now.`);
  return sentences;
}

export type ChangeTone = "flat" | "good" | "bad";

// A change as shown: "±0" when it rounds to nothing, else signed and toned.
export function changeDisplay(value: number, lowerIsBetter = false): { text: string; tone: ChangeTone } {
  if (Math.round(value) === 0) return { text: "\u00b10", tone: "flat" };
  const better = lowerIsBetter ? value < 0 : value > 0;
  return { text: formatSigned(value), tone: better ? "good" : "bad" };
}

// The option shown first: the chosen, else the first recommended, else the first.
export function initialSelection(options: readonly ListingOption[], chosen: string | null): string {
  if (chosen && options.some((o) => o.id === chosen)) return chosen;
  return (options.find((o) => o.recommended) ?? options[0])?.id ?? CURRENT;
}

// The two highest-volume covered phrases, ticked when the choose dialog opens.
export function initialCore(option: ListingOption): string[] {
  return option.phrases
    .map((p, i) => ({ p, i }))
    .filter(({ p }) => p.coveredBy !== "none")
    .sort((a, b) => (b.p.volume ?? 0) - (a.p.volume ?? 0) || a.i - b.i)
    .slice(0, 2)
    .map(({ p }) => p.phrase);
}
