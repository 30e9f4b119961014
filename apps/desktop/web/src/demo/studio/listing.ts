import type { CoverageField, Listing, ListingOption, OptionPhrase, Store } from "../../api/types";
import { estimateOf } from "../sim/estimate";
import { fieldLimits } from "../../views/studio/fields";
import type { DemoProject, DemoState } from "../state";

// The studio's simulated listings: composed from ranked phrases and measured
// with the demo's estimates, as the engine's optimizer would.

// The listing's character limits are the page's own.
export const LIMITS: Readonly<Record<string, number>> = fieldLimits;

const cps = (text: string) => [...text].length;
const cut = (text: string, limit: number) => [...text].slice(0, limit).join("");

// Cut to the limit, then drop a partial last word.
export function fit(text: string, limit: number): string {
  if (cps(text) <= limit) return text;
  return cut(text, limit).replace(/[\s,&\u2013-]+[^\s,&\u2013-]*$/u, "");
}

const cap = (text: string) => text.replace(/(^|\s)(\p{L})/gu, (_, gap: string, letter: string) => gap + letter.toUpperCase());

export const brandOf = (project: DemoProject) => project.name.split(/[:\u2013-]/)[0].trim();

export const wordsOf = (text: string | null | undefined) => (text ?? "").toLowerCase().split(/[^\p{L}\p{N}]+/u).filter((w) => w !== "");

// A phrase's volume and difficulty in the project's main market, 0 when unknown.
function estimateIn(project: DemoProject, phrase: string) {
  const e = estimateOf(project.store, phrase, project.mainMarket);
  return { volume: e.volume ?? 0, difficulty: e.difficulty ?? 0 };
}

// The project's visible labels, strongest first by volume and ease.
export function rankedPhrases(state: DemoState, project: DemoProject): string[] {
  const labels = state.keywords.filter((k) => k.projectId === project.id && k.section !== "hidden").map((k) => k.label);
  const weight = (label: string) => {
    const e = estimateIn(project, label);
    return e.volume * (1 - e.difficulty / 200);
  };
  return labels.map((l, i) => ({ l, w: weight(l), i })).sort((a, b) => b.w - a.w || a.i - b.i).map((x) => x.l);
}

export function composeListing(project: DemoProject, phrases: readonly string[], locale: string): Listing {
  const brand = brandOf(project);
  const [p1 = "", p2 = "", p3 = "", p4] = phrases;
  const title = fit(p1 ? `${brand}: ${cap(p1)}` : brand, LIMITS.title);
  if (project.store === "google") {
    const rest = phrases.slice(3, 6);
    return {
      locale,
      title,
      subtitle: null,
      keywords: null,
      shortDescription: fit(`${cap(p2)}, ${p3} and ${p4 ?? p1} in one simple app.`, LIMITS.short_description),
      description: `${brand} helps you with ${[p1, p2, p3, ...rest].filter(Boolean).join(", ")}.\n\nBuilt for people who want it to just work.`,
      promotionalText: null,
    };
  }
  const subtitle = fit(cap(`${p2} & ${p3}`), LIMITS.subtitle);
  const taken = new Set([...wordsOf(title), ...wordsOf(subtitle)]);
  const words: string[] = [];
  outer: for (const phrase of phrases.slice(3)) {
    for (const word of wordsOf(phrase)) {
      if (taken.has(word) || word === "&") continue;
      if ([...words, word].join(",").length > LIMITS.keywords) break outer;
      words.push(word);
      taken.add(word);
    }
  }
  return {
    locale,
    title,
    subtitle,
    keywords: words.join(","),
    shortDescription: null,
    description: null,
    promotionalText: project.listing.promotionalText,
  };
}

const COVER_ORDER: [CoverageField, keyof Listing][] = [
  ["title", "title"],
  ["subtitle", "subtitle"],
  ["short_description", "shortDescription"],
  ["keywords", "keywords"],
  ["description", "description"],
];

function coveredBy(listing: Listing, phrase: string): CoverageField {
  const words = wordsOf(phrase);
  for (const [field, key] of COVER_ORDER) {
    const have = new Set(wordsOf(listing[key]));
    if (words.length > 0 && words.every((w) => have.has(w))) return field;
  }
  return "none";
}

const STORE_FIELDS: Record<Store, [string, keyof Listing][]> = {
  apple: [
    ["title", "title"],
    ["subtitle", "subtitle"],
    ["keywords", "keywords"],
    ["promotional_text", "promotionalText"],
    ["description", "description"],
  ],
  google: [
    ["title", "title"],
    ["short_description", "shortDescription"],
    ["description", "description"],
  ],
};

export type Measured = { phrases: OptionPhrase[]; reach: number; difficulty: number; problems: string[] };

export function measure(project: DemoProject, listing: Listing, phrases: readonly string[]): Measured {
  const measured = phrases.map((phrase): OptionPhrase => {
    const e = estimateIn(project, phrase);
    return { phrase, volume: e.volume, difficulty: e.difficulty, popularity: null, rank: null, coveredBy: coveredBy(listing, phrase) };
  });
  const covered = measured.filter((p) => p.coveredBy !== "none");
  const reach = Math.round(
    covered.reduce((sum, p) => {
      const w = p.coveredBy === "keywords" || p.coveredBy === "description" ? 0.5 : 1;
      return sum + (p.volume ?? 0) * (1 - (p.difficulty ?? 0) / 200) * w;
    }, 0),
  );
  const difficulty = covered.length ? Math.round(covered.reduce((s, p) => s + (p.difficulty ?? 0), 0) / covered.length) : 0;
  const problems = STORE_FIELDS[project.store].flatMap(([field, key]) => {
    const n = cps(String(listing[key] ?? "")) - LIMITS[field];
    return n > 0 ? [`${field.replace("_", " ")} is ${n} characters over the ${LIMITS[field]} limit`] : [];
  });
  return { phrases: measured, reach, difficulty, problems };
}

// An option measured against the live listing on the same phrases.
export function measuredOption(
  project: DemoProject,
  current: Listing,
  base: Pick<ListingOption, "id" | "label" | "recommended" | "custom" | "rationale">,
  listing: Listing,
  phrases: readonly string[],
): ListingOption {
  const own = measure(project, listing, phrases);
  const live = measure(project, current, phrases);
  return {
    ...base,
    listing,
    phrases: own.phrases,
    reach: own.reach,
    difficulty: own.difficulty,
    reachDelta: own.reach - live.reach,
    difficultyDelta: own.difficulty - live.difficulty,
    problems: own.problems,
  };
}
