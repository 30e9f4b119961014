import { linePieces } from "../../ui/linePieces";
import type { Point } from "../../api/types";

export const CHART = { width: 330, height: 96, left: 24, right: 4, pad: 6 };
export const GRID_RANKS = [1, 3, 10, 30, 100];
const MAX_RANK = 200;

export type ChartMarker = { day: string; label: string };

// Rank 1 at the top, 200 at the bottom, on a log scale.
export const rankY = (rank: number) => {
  const r = Math.min(MAX_RANK, Math.max(1, rank));
  return CHART.pad + (Math.log10(r) / Math.log10(MAX_RANK)) * (CHART.height - 2 * CHART.pad);
};

export const pointX = (i: number, n: number) => CHART.left + i * ((CHART.width - CHART.left - CHART.right) / Math.max(1, n - 1));

// The rank line; an unranked day breaks it.
export const chartPieces = (points: readonly Point[]) =>
  linePieces(
    points.map((p) => p.rank),
    (i) => pointX(i, points.length),
    rankY,
  );

export function rankRange(points: readonly Point[]): { best: number; worst: number } | null {
  const ranks = points.map((p) => p.rank).filter((r): r is number => r !== null);
  return ranks.length ? { best: Math.min(...ranks), worst: Math.max(...ranks) } : null;
}

export function chartDescription(points: readonly Point[], markers: readonly ChartMarker[]): string {
  const range = rankRange(points);
  const n = points.length || 60;
  const latest = points.length ? points[points.length - 1].rank : null;
  const head = range
    ? `Rank history over ${n} days: best ${range.best}, worst ${range.worst}, latest ${latest ?? "not ranked"}`
    : `Not ranked in the last ${n} days`;
  return [head, ...markers.map((m) => m.label)].join("; ");
}

// Markers drawn only on days the history has.
export const drawnMarkers = (points: readonly Point[], markers: readonly ChartMarker[]) =>
  markers.flatMap((m) => {
    const i = points.findIndex((p) => p.day === m.day);
    return i < 0 ? [] : [{ ...m, x: pointX(i, points.length) }];
  });

export const TREND = { width: 64, height: 18 };

// A 0..100 metric's small trend line; null with fewer than two values.
export function trendPieces(values: readonly (number | null)[]): string[] | null {
  if (values.filter((v) => v !== null).length < 2) return null;
  const step = TREND.width / Math.max(1, values.length - 1);
  return linePieces(values, (i) => i * step, (v) => 2 + (1 - Math.min(100, Math.max(0, v)) / 100) * (TREND.height - 4));
}
