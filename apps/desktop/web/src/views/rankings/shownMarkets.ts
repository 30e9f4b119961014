import type { MarketInfo } from "../../api/types";

const byPotential = (markets: readonly MarketInfo[]) => [...markets].sort((a, b) => b.potential - a.potential);

// The n markets of highest potential, always with the main market.
export function topByPotential(markets: readonly MarketInfo[], n: number, main: string): string[] {
  const best = byPotential(markets).slice(0, n).map((m) => m.country);
  const chosen = best.includes(main) ? best : [main, ...best.slice(0, n - 1)];
  return markets.map((m) => m.country).filter((c) => chosen.includes(c));
}

// Ticking adds in board order; unticking keeps at least one market.
export function toggleShown(all: readonly string[], shown: readonly string[], country: string): string[] {
  if (shown.includes(country)) return shown.length === 1 ? [...shown] : shown.filter((c) => c !== country);
  return all.filter((c) => c === country || shown.includes(c));
}

// A selection covering every market is stored as none (all shown).
export const normaliseShown = (all: readonly string[], shown: readonly string[]): string[] | null =>
  all.every((c) => shown.includes(c)) ? null : [...shown];

// The focused market alone, else the selection, else every market.
export function gridMarkets(markets: readonly MarketInfo[], focused: string | null, shown: readonly string[] | null): MarketInfo[] {
  if (focused) return markets.filter((m) => m.country === focused);
  if (shown) return markets.filter((m) => shown.includes(m.country));
  return [...markets];
}

export { byPotential };
