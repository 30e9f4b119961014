import { linePieces } from "./linePieces";

export type RankPoint = { day: string; rank: number | null };
export type Marker = { day: string; label: string };

export type SparklineShape = {
  pieces: string[]; // one polyline "x,y x,y" per unbroken run of ranks
  markers: { x: string; label: string }[];
  name: string;
};

const one = (n: number) => n.toFixed(1);

// The rank line: best rank at the top, a missing rank breaks the line.
export function sparklineShape(points: RankPoint[], markers: Marker[], width: number, height: number): SparklineShape | null {
  const ranks = points.map((p) => p.rank).filter((r): r is number => r !== null);
  if (ranks.length < 2) return null;
  const low = Math.min(...ranks);
  const range = Math.max(1, Math.max(...ranks) - low);
  const step = points.length > 1 ? width / (points.length - 1) : 0;
  const pieces = linePieces(
    points.map((p) => p.rank),
    (i) => i * step,
    (rank) => 2 + ((rank - low) / range) * (height - 4),
  );
  const drawn = markers.flatMap((m) => {
    const at = points.findIndex((p) => p.day === m.day);
    return at < 0 ? [] : [{ x: one(at * step), label: m.label }];
  });
  const name = [`Rank went from ${ranks[0]} to ${ranks[ranks.length - 1]}`, ...drawn.map((m) => m.label)].join("; ");
  return { pieces, markers: drawn, name };
}

// The publication of a listing as a marker on its UTC day.
export function listingMarkers(state: { lastPublishedAt: string | null; lastPublishedVersion: string | null } | null | undefined): Marker[] {
  if (!state?.lastPublishedAt) return [];
  const at = new Date(state.lastPublishedAt);
  if (Number.isNaN(at.getTime())) return [];
  const day = at.toISOString().slice(0, 10);
  const version = state.lastPublishedVersion ? ` (version ${state.lastPublishedVersion})` : "";
  return [{ day, label: `Listing published ${day}${version}` }];
}
