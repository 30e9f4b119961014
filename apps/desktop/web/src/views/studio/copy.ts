import type { CopyAnalysis, CopyField, OptimizerState, PhraseDensity } from "../../api/types";

export type DensityStatus = "ok" | "stuffed" | "missing" | "unused";

export const densityInfo: Record<DensityStatus, { label: string; color: string; help: string }> = {
  ok: { label: "Covered", color: "var(--good)", help: "Present, below the stuffing threshold." },
  stuffed: { label: "Stuffed", color: "var(--bad)", help: "Repeated too often or too dense; stores can penalize keyword stuffing." },
  missing: { label: "Missing", color: "var(--bad)", help: "Google Play indexes this text, and the phrase isn't in it." },
  unused: { label: "Not used", color: "var(--ink-3)", help: "Not in the text. The App Store doesn't index it, so this only matters for readers." },
};

export const indexedText = {
  yes: "Google Play indexes this text for search. Cover each target phrase naturally, without stuffing.",
  no: "The App Store doesn't search this text. Write for people; phrases here help conversion, not ranking.",
};

export function densityStatus(entry: PhraseDensity | undefined, indexed: boolean): DensityStatus {
  if (!entry || entry.occurrences === 0) return indexed ? "missing" : "unused";
  return entry.stuffed ? "stuffed" : "ok";
}

// The draft's phrases, then the live text's, each once.
export function densityPhrases(draft: CopyAnalysis | undefined, live: CopyAnalysis | undefined): string[] {
  const seen = new Set<string>();
  const list: string[] = [];
  for (const p of [...(draft?.phrases ?? []), ...(live?.phrases ?? [])]) {
    if (seen.has(p.phrase)) continue;
    seen.add(p.phrase);
    list.push(p.phrase);
  }
  return list;
}

export function measuredAgainst(state: OptimizerState): { what: string; phrases: string[] } {
  const copy = state.copy;
  const what =
    copy.targetPhrases.length > 0
      ? "your target phrases"
      : state.corePhrases.length > 0
        ? "your core phrases"
        : "your best measured phrases";
  const first = copy.analysis[0];
  return { what, phrases: first ? first.phrases.map((p) => p.phrase) : copy.targetPhrases };
}

export const draftOf = (state: OptimizerState, field: CopyField): string | null =>
  field === "description" ? state.copy.description : state.copy.promotionalText;

export const publishFlagOf = (state: OptimizerState, field: CopyField): boolean =>
  field === "description" ? state.copy.publishDescription : state.copy.publishPromotionalText;

// Only the members that change go to the engine.
export const copyTextPatch = (field: CopyField, text: string) =>
  field === "description" ? { description: text } : { promotionalText: text };

export const copyPublishPatch = (field: CopyField, on: boolean) =>
  field === "description" ? { publishDescription: on } : { publishPromotionalText: on };

export const DIRECTIONS_LIMIT = 500;

// One to three dot-separated groups of digits.
export const validVersion = (text: string) => text === "" || /^\d+(\.\d+){0,2}$/.test(text);
