import type { Store } from "../../api/types";

export type StepId = "ai" | "consoles" | "popularity" | "first";

export const STEPS: readonly { id: StepId; title: string; note: string }[] = [
  { id: "ai", title: "AI provider", note: "Phrase ideas and listing drafts" },
  { id: "consoles", title: "Store consoles", note: "Read and publish metadata" },
  { id: "popularity", title: "Real popularity", note: "Apple Ads, Google Ads, CSV" },
  { id: "first", title: "First app", note: "Markets and your first app" },
];

export type MarketLists = Record<Store, string[]>;

const other = (store: Store): Store => (store === "apple" ? "google" : "apple");

// Each store's edited list, else its saved one when not empty. A store with
// neither would add every app with its main market only, without a word:
// it follows the other store (the countries it serves), else the United
// States. `served` tells whether a store has a market.
export function marketsInEffect(
  edited: Partial<MarketLists>,
  saved: Partial<MarketLists> | undefined,
  served: (store: Store, code: string) => boolean = () => true,
): MarketLists {
  const own = (store: Store) => edited[store] ?? (saved?.[store]?.length ? saved[store] : undefined);
  const inEffect = (store: Store): string[] => {
    const list = own(store);
    if (list) return [...list];
    const followed = (own(other(store)) ?? []).filter((code) => served(store, code));
    return followed.length > 0 ? followed : ["us"];
  };
  return { apple: inEffect("apple"), google: inEffect("google") };
}

// What a finished step shows in the list: done (its work is there),
// skipped (left without it), or neither (not reached yet, or current).
export type StepMark = "done" | "skipped" | null;

export function stepMark(index: number, current: number, passed: ReadonlySet<number>, satisfied: boolean): StepMark {
  if (index === current) return null;
  if (satisfied) return "done";
  return passed.has(index) ? "skipped" : null;
}
