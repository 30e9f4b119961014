import type { Cell, CellPopularity, EstimateCalibration, Point } from "../../api/types";
import type { DemoKeyword, DemoProject, DemoState } from "../state";
import { estimateOf } from "./estimate";
import { clamp, firstDraw } from "./random";
import { phraseIn, rankTrack } from "./ranks";
import { opportunityOf, verdictOf } from "./verdict";

export const HISTORY_DAYS = 60;
const WEEK = 7;
const DAY_MS = 86_400_000;
const UNCALIBRATED = ["kr", "br", "mx", "in", "se"];

const calibrationOf = (market: string): EstimateCalibration =>
  market === "us" ? "native" : UNCALIBRATED.includes(market) ? "uncalibrated" : "calibrated";

const utcDay = (now: number, daysAgo: number) => new Date(now - daysAgo * DAY_MS).toISOString().slice(0, 10);

// The history's days, oldest first, kept for the last `now` asked about: a
// board asks for every cell at the same moment.
let daysAt = { now: Number.NaN, days: [] as string[] };
function historyDays(now: number): string[] {
  if (daysAt.now !== now) daysAt = { now, days: Array.from({ length: HISTORY_DAYS }, (_, i) => utcDay(now, HISTORY_DAYS - 1 - i)) };
  return daysAt.days;
}

function popularityOf(state: DemoState, project: DemoProject, phrase: string, market: string, volume: number): CellPopularity | null {
  const served = state.popularity.some((p) => p.connected && (p.store === null || p.store === project.store));
  if (!served || firstDraw(`${phrase}|popdata|${market}`) < 0.17) return null;
  return {
    score: Math.round(clamp(volume + (firstDraw(`${phrase}|pop|${market}`) - 0.5) * 30, 5, 100)),
    raw: Math.round(clamp(volume + 3, 5, 100)),
    source: project.store === "apple" ? "apple_ads" : "google_ads_planner",
  };
}

function uncheckedCell(phrase: string, overridden: boolean): Cell {
  return {
    phrase,
    rank: null,
    prevRank: null,
    history: [],
    estimate: { volume: null, difficulty: null },
    popularity: null,
    verdict: "unchecked",
    checked: false,
    overridden,
    opportunity: null,
    demandSource: "estimate",
    calibration: "unchecked",
  };
}

// One keyword in one market, derived from the state and today's date.
export function cellOf(state: DemoState, project: DemoProject, keyword: DemoKeyword, market: string, now = Date.now()): Cell {
  const phrase = phraseIn(keyword, market);
  const overridden = market in keyword.overrides;
  if (!keyword.checked.includes(market)) return uncheckedCell(phrase, overridden);
  const estimate = estimateOf(project.store, phrase, market);
  const rankAgo = rankTrack(project, keyword, market);
  const history: Point[] = historyDays(now).map((day, i) => ({ day, rank: rankAgo(HISTORY_DAYS - 1 - i), ...estimate }));
  const rank = history[HISTORY_DAYS - 1].rank;
  const popularity = popularityOf(state, project, phrase, market, estimate.volume ?? 0);
  const byPopularity = state.settings.metricDriver === "popularity" && popularity !== null;
  const demand = byPopularity ? popularity.score : estimate.volume;
  const difficulty = estimate.difficulty ?? 100;
  return {
    phrase,
    rank,
    prevRank: history[HISTORY_DAYS - 1 - WEEK].rank,
    history,
    estimate,
    popularity,
    verdict: verdictOf({ demand, rank, difficulty, section: keyword.section }),
    checked: true,
    overridden,
    opportunity: demand === null ? null : opportunityOf(demand, difficulty, rank),
    demandSource: byPopularity ? "popularity" : "estimate",
    calibration: calibrationOf(market),
  };
}

// The demand that drove a cell's verdict.
export const demandOf = (cell: Cell) =>
  cell.demandSource === "popularity" && cell.popularity ? cell.popularity.score : (cell.estimate.volume ?? 0);
