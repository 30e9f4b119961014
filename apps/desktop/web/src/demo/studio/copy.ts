import type { CopyAnalysis, CopyField, OptimizerState, PhraseDensity, Store } from "../../api/types";
import type { DemoProject } from "../state";
import { brandOf, fit, LIMITS } from "./listing";

const STUFFED_DENSITY = 3;
const STUFFED_COUNT = 5;

export const copyFieldsOf = (store: Store): CopyField[] => (store === "apple" ? ["description", "promotional_text"] : ["description"]);

// Lower case, letters and digits, a plural "s" dropped from longer words.
const stems = (text: string) =>
  text
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter((w) => w !== "")
    .map((w) => (w.length > 3 && w.endsWith("s") ? w.slice(0, -1) : w));

function occurrences(words: readonly string[], phrase: readonly string[]): number {
  if (phrase.length === 0) return 0;
  let count = 0;
  for (let i = 0; i + phrase.length <= words.length; ) {
    if (phrase.every((w, j) => words[i + j] === w)) {
      count++;
      i += phrase.length;
    } else i++;
  }
  return count;
}

export function analyse(field: CopyField, text: string, store: Store, phrases: readonly string[]): CopyAnalysis {
  const words = stems(text);
  const limit = LIMITS[field];
  const chars = [...text].length;
  const indexed = store === "google" && field === "description";
  const densities = phrases.map((phrase): PhraseDensity => {
    const pw = stems(phrase);
    const n = occurrences(words, pw);
    const density = words.length ? Math.round(((n * pw.length) / words.length) * 1000) / 10 : 0;
    return { phrase, occurrences: n, density, stuffed: density > STUFFED_DENSITY || n > STUFFED_COUNT };
  });
  const present = densities.filter((d) => d.occurrences > 0).length;
  const warnings = [
    ...(chars > limit ? [`${chars - limit} characters over the ${limit} limit`] : []),
    ...densities.filter((d) => d.stuffed).map((d) => `"${d.phrase}" looks stuffed (${d.occurrences}x, ${d.density}%)`),
    ...(indexed && text.trim() ? densities.filter((d) => d.occurrences === 0).map((d) => `"${d.phrase}" is missing`) : []),
  ];
  return {
    field,
    indexed,
    chars,
    limit,
    words: words.length,
    coveragePct: phrases.length ? Math.round((present / phrases.length) * 100) : 0,
    phrases: densities,
    warnings,
  };
}

const FIXED = [
  "\u2022 Works offline, wherever you are.",
  "\u2022 Set up in a minute, no account needed.",
  "\u2022 Your data stays on your device.",
  "\u2022 Thoughtful details that stay out of your way.",
  "Try it tonight and see how it fits your day.",
];

const withDirections = (text: string, directions: string | undefined) =>
  directions ? `${text.replace(/\.$/, "")}, following: ${directions}.` : text;

export const rewriteRationale = (directions: string | undefined) =>
  withDirections("Covers each target phrase once, below the stuffing threshold.", directions);

// New copy from the measured phrases of the live description.
export function rewrittenText(field: CopyField, project: DemoProject, phrases: readonly string[], directions: string | undefined): string {
  const list = phrases.length ? phrases : ["your daily routine"];
  if (field === "promotional_text") {
    return fit(`New: ${list.slice(0, 2).join(" and ")}, ready when you are.`, LIMITS.promotional_text);
  }
  const paragraphs = [
    `${brandOf(project)} brings ${list.join(", ")} together in one calm, simple app.`,
    ...(directions ? [`Made with you in mind: ${directions}.`] : []),
    ...FIXED,
  ];
  return fit(paragraphs.join("\n\n"), LIMITS.description);
}

export const copyText = (state: OptimizerState, field: CopyField) =>
  field === "description" ? state.copy.description : state.copy.promotionalText;
