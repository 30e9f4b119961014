import type { Estimate, Store } from "../../api/types";
import { marketFactor } from "./ranks";
import { clamp, firstDraw } from "./random";

// Estimated volume and difficulty of a phrase in a market, 0..100 each.
export function estimateOf(store: Store, phrase: string, market: string): Estimate {
  const base = 20 + 75 * firstDraw(`${store}|${phrase}|demand`);
  const reach = marketFactor(store, market);
  const offset = firstDraw(`${store}|${phrase}|${market}`);
  return {
    volume: Math.round(clamp(base * (0.45 + 0.6 * reach) + (offset - 0.5) * 14, 0, 100)),
    difficulty: Math.round(clamp(0.75 * base + (offset - 0.3) * 30 + 10 * reach, 0, 100)),
  };
}
