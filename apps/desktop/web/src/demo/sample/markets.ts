import tables from "@generated/markets.json";
import type { MarketInfo, Store } from "../../api/types";
import { fail } from "../errors";

// The stores' market tables, generated from the engine's own table at build
// time (quor-core via list_markets), so the figures are never typed twice.
export const marketTable = tables as Record<Store, MarketInfo[]>;

export const defaultMarkets: Record<Store, string[]> = {
  apple: ["us", "gb", "ca", "au", "de", "fr", "nl", "it", "se", "no", "dk", "es", "jp", "kr", "tw", "sa", "br", "mx"],
  google: ["us", "gb", "ca", "au", "de", "fr", "it", "es", "nl", "jp", "kr", "br", "mx", "in", "id", "tr", "pl", "sa"],
};

export const findMarket = (store: Store, country: string) => marketTable[store].find((m) => m.country === country);

export function marketRow(store: Store, country: string): MarketInfo {
  return findMarket(store, country) ?? fail("internal", `Unknown market ${store}/${country}`);
}
