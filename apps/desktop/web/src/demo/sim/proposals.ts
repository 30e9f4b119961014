import type { Store } from "../../api/types";

const NEW_APP_SUFFIXES: Record<Store, string[]> = {
  apple: ["widget", "planner", "tracker"],
  google: ["free", "offline", "tracker"],
};

const SUGGESTION_SUFFIXES = ["app", "free", "offline", "widget", "for beginners", "tracker", "daily", "simple", "pro", "planner"];

const unique = (list: string[]) => [...new Set(list.filter((p) => p !== ""))];

// Seed phrases of a newly added app: the first three for its listing.
export function newAppPhrases(name: string, store: Store): string[] {
  const parts = name.split(/[:–-]/);
  const between = parts.length > 1 ? parts[1].trim().toLowerCase() : "";
  const words = name.toLowerCase().split(/\s+/).filter((w) => /^\p{L}+$/u.test(w) && w.length > 3).slice(0, 2);
  const head = words[0] ?? "app";
  return unique([between, ...words.map((w) => `${w} app`), ...NEW_APP_SUFFIXES[store].map((s) => `${head} ${s}`)]).slice(0, 6);
}

// Ideas drawn from a niche brief.
export function brainstormPhrases(brief: string): string[] {
  const words = brief.toLowerCase().split(/[^\p{L}]+/u).filter((w) => w.length > 3).slice(0, 4);
  return unique(words.flatMap((w) => [`${w} app`, `${w} tracker`])).slice(0, 8);
}

// Suggested phrases: each suffix over each base phrase, new ones only.
export function suggestedPhrases(labels: string[], count: number, hint?: string): string[] {
  const bases = hint?.trim() ? [hint.trim().toLowerCase(), ...labels] : labels;
  const chosen: string[] = [];
  for (const suffix of SUGGESTION_SUFFIXES) {
    for (const base of bases) {
      const phrase = `${base} ${suffix}`;
      if (chosen.length < count && !labels.includes(phrase) && !chosen.includes(phrase)) chosen.push(phrase);
    }
  }
  return chosen;
}
