import { TREND, trendPieces } from "./rankChart";

// A small 0..100 trend; nothing with fewer than two known values.
export function TrendLine({ values, metric }: { values: readonly (number | null)[]; metric: "Estimated volume" | "Difficulty" }) {
  const pieces = trendPieces(values);
  if (!pieces) return null;
  const known = values.filter((v): v is number => v !== null);
  return (
    <svg width={TREND.width} height={TREND.height} role="img" aria-label={`${metric} trend: ${known[0]} to ${known[known.length - 1]}`}>
      {pieces.map((p) => (
        <polyline key={p} points={p} fill="none" className="trendLine" strokeWidth={1.25} />
      ))}
    </svg>
  );
}
