import type { Point } from "../../api/types";
import { CHART, GRID_RANKS, chartDescription, chartPieces, drawnMarkers, pointX, rankY, type ChartMarker } from "./rankChart";

// The 60-day rank line on a log scale: rank 1 on top, 200 at the bottom.
export function RankChart({ points, markers }: { points: readonly Point[]; markers: readonly ChartMarker[] }) {
  const lastRanked = [...points.keys()].reverse().find((i) => points[i].rank !== null);
  const drawn = drawnMarkers(points, markers);
  const right = CHART.width - CHART.right;
  return (
    <svg
      className="rankChart"
      width={CHART.width}
      height={CHART.height}
      viewBox={`0 0 ${CHART.width} ${CHART.height}`}
      role="img"
      aria-label={chartDescription(points, markers)}
    >
      {GRID_RANKS.map((rank) => (
        <g key={rank}>
          <line x1={CHART.left} x2={right} y1={rankY(rank)} y2={rankY(rank)} className="chartGrid" strokeDasharray="2 3" />
          <text x={20} y={rankY(rank) + 3} textAnchor="end" fontSize={9} className="chartLabel">
            {rank}
          </text>
        </g>
      ))}
      {drawn.map((m) => (
        <line key={m.day} x1={m.x} x2={m.x} y1={CHART.pad} y2={CHART.height - CHART.pad} className="chartMarker" strokeDasharray="3 3" data-testid="listing-marker">
          <title>{m.label}</title>
        </line>
      ))}
      {chartPieces(points).map((piece) => (
        <polyline key={piece} points={piece} className="chartLine" fill="none" strokeWidth={1.75} strokeLinejoin="round" strokeLinecap="round" />
      ))}
      {lastRanked !== undefined ? (
        <circle cx={pointX(lastRanked, points.length)} cy={rankY(points[lastRanked].rank!)} r={3} className="chartDot" />
      ) : null}
    </svg>
  );
}
