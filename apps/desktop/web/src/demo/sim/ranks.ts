import type { MarketInfo, Store } from "../../api/types";
import { marketRow } from "../sample/markets";
import type { DemoKeyword, DemoProject } from "../state";
import { clamp, firstDraw } from "./random";

const reachIn = (m: MarketInfo) => m.smartphoneUsersM * m.platformSharePct;

// How much a market weighs against the United States, 0..1.
export function marketFactor(store: Store, country: string): number {
  const market = marketRow(store, country);
  const us = marketRow(store, "us");
  const income = Math.min(1, market.gdpPppPerCapita / 60000 + 0.35);
  return Math.min(1, Math.sqrt(reachIn(market) / reachIn(us)) * income * (market.accessPct / 100));
}

// The phrase searched for a keyword in a market.
export const phraseIn = (keyword: DemoKeyword, market: string) =>
  keyword.overrides[market] ?? keyword.phrases[market] ?? keyword.label;

// The simulated rank `daysAgo` days ago; null when unranked.
export const simulatedRank = (project: DemoProject, keyword: DemoKeyword, market: string, daysAgo: number): number | null =>
  rankTrack(project, keyword, market)(daysAgo);

// A keyword's simulated ranks in a market, by days ago: what holds for every
// day is drawn once, so a cell's whole history costs one draw a day.
export function rankTrack(project: DemoProject, keyword: DemoKeyword, market: string): (daysAgo: number) => number | null {
  if (project.kind === "brainstorm") return () => null;
  const base = project.kind === "competitor" ? 0.65 : 0.45;
  const strength = clamp(base + (firstDraw(`${project.id}|${keyword.label}|strength`) - 0.4) * 0.7, 0, 1);
  const phrase = phraseIn(keyword, market);
  let pull = strength * (0.75 + 0.4 * firstDraw(`${project.id}|${phrase}|${market}|rank`));
  if (market === project.mainMarket) pull *= 1.1;
  if (pull < 0.18) return () => null;
  const level = Math.max(1, Math.round((1 - clamp(pull, 0, 0.99)) ** 2.2 * 180));
  return (daysAgo) => {
    const epoch = daysAgo === 0 ? project.epoch : 0;
    const noise = firstDraw(`${project.id}|${phrase}|${market}|${daysAgo}|${epoch}`);
    const rank = level + Math.round((noise - 0.5) * Math.max(2, 0.35 * level) + Math.sin(daysAgo / 9) * 0.15 * level);
    if (rank > 200) return null;
    return Math.max(1, rank);
  };
}
