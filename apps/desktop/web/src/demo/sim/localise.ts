import type { Store } from "../../api/types";
import { findMarket } from "../sample/markets";
import { dictionary } from "./dictionary";

// The phrase for a label in one market: English-search markets and markets
// outside the table keep the label; others take the dictionary's translation.
export function localisedPhrase(store: Store, label: string, country: string): string {
  const market = findMarket(store, country);
  if (!market || market.englishSearch) return label;
  return dictionary[label.toLowerCase()]?.[market.searchLanguage] ?? label;
}

export function localisedPhrases(store: Store, label: string, markets: readonly string[], localize = true): Record<string, string> {
  return Object.fromEntries(markets.map((m) => [m, localize ? localisedPhrase(store, label, m) : label]));
}
