import type { Market } from "../../api/types";
import { storeNames } from "../../format/labels";

// "Not available for App Store VE, UY and Google Play KR. …": the markets a
// source said it does not serve, grouped by store in the order given.
export function unservedText(markets: readonly Market[]): string | null {
  if (markets.length === 0) return null;
  const groups = new Map<Market["store"], string[]>();
  for (const m of markets) groups.set(m.store, [...(groups.get(m.store) ?? []), m.country.toUpperCase()]);
  const named = [...groups].map(([store, countries]) => `${storeNames[store]} ${countries.join(", ")}`);
  const list = named.length > 1 ? `${named.slice(0, -1).join(", ")} and ${named[named.length - 1]}` : named[0];
  return `Not available for ${list}. Phrases there get no popularity from this source.`;
}
