import type { Store } from "../../api/types";

export type StepId = "ai" | "consoles" | "popularity" | "first";

export const STEPS: readonly { id: StepId; title: string; note: string }[] = [
  { id: "ai", title: "AI provider", note: "Phrase ideas and listing drafts" },
  { id: "consoles", title: "Store consoles", note: "Read and publish metadata" },
  { id: "popularity", title: "Real popularity", note: "Apple Ads, Google Ads, CSV" },
  { id: "first", title: "First app", note: "Markets and your first app" },
];

export type MarketLists = Record<Store, string[]>;

// The edited lists, else the saved ones, else empty lists for both stores.
export function marketsInEffect(edited: MarketLists | null, saved: Partial<MarketLists> | undefined): MarketLists {
  if (edited) return edited;
  return { apple: saved?.apple ?? [], google: saved?.google ?? [] };
}
