import type { Cell, MetricDriver, Verdict } from "../../api/types";

export type Metric = "rank" | "difficulty" | "volume" | "popularity";
export type Tone = "good" | "warn" | "bad" | "none";

export const METRICS: readonly Metric[] = ["rank", "difficulty", "volume", "popularity"];

export const metricInfo: Record<Metric, { label: string; help: string }> = {
  rank: { label: "Rank", help: "Your position and how it moved since the last check" },
  difficulty: { label: "Difficulty", help: "How hard the top results are to beat (0–100, estimate)" },
  volume: { label: "Volume", help: "Estimated search volume (0–100), modelled from the live store" },
  popularity: { label: "Popularity", help: "Real popularity from a source you connect (Apple Ads, Google Ads or CSV)" },
};

export const METRICS_KEY = "vantorium.grid.metrics";

// The stored metric list; anything unreadable shows all four.
export function readMetrics(raw: string | null): Metric[] {
  try {
    const value: unknown = raw === null ? null : JSON.parse(raw);
    if (!Array.isArray(value)) return [...METRICS];
    const known = METRICS.filter((m) => value.includes(m));
    return known.length ? known : [...METRICS];
  } catch {
    return [...METRICS];
  }
}

// Toggling keeps the fixed order and never hides the last metric.
export function toggleMetric(shown: readonly Metric[], metric: Metric): Metric[] {
  if (shown.includes(metric)) return shown.length === 1 ? [...shown] : shown.filter((m) => m !== metric);
  return METRICS.filter((m) => m === metric || shown.includes(m));
}

// The keyword column's least width; it takes what the markets leave over.
export const KEYWORD_COLUMN = 180;

const RANK_ZONE = 56;
const METRIC_ZONE = 36;
const ZONE_GAP = 4;
const INNER = 8;
const BORDER = 3;

// One market column's width for the visible metrics.
export function columnWidth(shown: readonly Metric[]): number {
  const zones = shown.reduce((w, m) => w + (m === "rank" ? RANK_ZONE : METRIC_ZONE), 0);
  return zones + ZONE_GAP * Math.max(0, shown.length - 1) + 2 * INNER + 2 * BORDER;
}

// How many market columns, from the left, begin within `reach` px of the
// heat map's left edge, the keyword column taking its least width.
export function columnsWithin(reach: number, column: number, count: number): number {
  return Math.max(0, Math.min(count, Math.ceil((reach - KEYWORD_COLUMN) / column)));
}

const tones: Record<Verdict, Tone> = {
  winning: "good",
  climb: "good",
  opportunity: "warn",
  consider: "warn",
  tough: "bad",
  replace: "bad",
  drop: "none",
  unknown: "none",
  unchecked: "none",
};

export const toneOf = (cell: Cell): Tone => (cell.checked ? tones[cell.verdict] : "none");

export type Medal = "gold" | "silver" | "bronze" | null;

export function medalOf(cell: Cell): Medal {
  if (!cell.checked) return null;
  return cell.rank === 1 ? "gold" : cell.rank === 2 ? "silver" : cell.rank === 3 ? "bronze" : null;
}

export const demandValue = (cell: Cell): number | null =>
  cell.demandSource === "popularity" && cell.popularity ? cell.popularity.score : cell.estimate.volume;

export type CellFlags = { faded: boolean; fallback: boolean; uncalibrated: boolean };

export function cellFlags(cell: Cell, driver: MetricDriver): CellFlags {
  return {
    faded: cell.checked && demandValue(cell) === 0,
    fallback: cell.checked && driver === "popularity" && cell.demandSource === "estimate",
    uncalibrated: cell.checked && cell.calibration === "uncalibrated",
  };
}

export const UNCALIBRATED_NOTE =
  "Uncalibrated estimate: this market couldn't be compared with the US store, so the default density was used. Difficulty may overstate competition in small markets.";
export const FALLBACK_NOTE = "No real popularity for this phrase — using estimate";
export const FADED_NOTE = "No search volume for this phrase here";
