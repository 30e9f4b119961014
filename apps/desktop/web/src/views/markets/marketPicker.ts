import type { MarketInfo, Store } from "../../api/types";
import { formatNumber, formatOne } from "../../format/numbers";

export const QUICK_PICKS = [5, 10, 18];
export const FILTER_OVER = 8;
export const POTENTIAL_HELP = "Market potential 0–10 (US = 10): store users × spending power × access.";

export const usersSuffix = (store: Store) => (store === "apple" ? "est. iPhone users" : "est. Android users");
export const usersHelp = (store: Store) =>
  store === "apple" ? "Estimated iPhone users: smartphone users × iOS share." : "Estimated Android users: smartphone users × Android share.";

export const estimatedUsers = (m: Pick<MarketInfo, "smartphoneUsersM" | "platformSharePct">) =>
  Math.max(0, (m.smartphoneUsersM * m.platformSharePct) / 100);

// "<0.1M", "2.5M" or "133M".
export function usersText(millions: number): string {
  if (millions < 0.1) return "<0.1M";
  if (millions < 10) return `${formatOne(millions, true)}M`;
  return `${formatNumber(millions)}M`;
}

// The n markets of highest potential; ties keep the table order.
export const topMarkets = (markets: readonly MarketInfo[], n: number) =>
  [...markets].sort((a, b) => b.potential - a.potential).slice(0, n).map((m) => m.country);

// Markets passing the filter, in the chosen order.
export function listedMarkets(markets: readonly MarketInfo[], filter: string, sort: "name" | "potential"): MarketInfo[] {
  const text = filter.trim().toLowerCase();
  const kept = text
    ? markets.filter(
        (m) => m.name.toLowerCase().includes(text) || m.country === text || m.searchLanguage.toLowerCase().startsWith(text),
      )
    : [...markets];
  return sort === "potential" ? kept.sort((a, b) => b.potential - a.potential) : kept;
}

// Unticking removes; ticking appends at the end of the caller's list.
export const toggleCode = (selected: readonly string[], code: string) =>
  selected.includes(code) ? selected.filter((c) => c !== code) : [...selected, code];
