import { sparklineShape, type Marker, type RankPoint } from "./sparkline";

export function Sparkline({
  points,
  markers = [],
  width = 72,
  height = 20,
  lineWidth = 1.5,
}: {
  points: RankPoint[];
  markers?: Marker[];
  width?: number;
  height?: number;
  lineWidth?: number;
}) {
  const shape = sparklineShape(points, markers, width, height);
  if (!shape) return <svg width={width} height={height} aria-hidden="true" />;
  return (
    <svg width={width} height={height} role="img" aria-label={shape.name}>
      {shape.markers.map((m) => (
        <line
          key={m.x}
          x1={m.x}
          x2={m.x}
          y1={0}
          y2={height}
          stroke="var(--ink-3)"
          strokeDasharray="2 2"
          data-testid="listing-marker"
        >
          <title>{m.label}</title>
        </line>
      ))}
      {shape.pieces.map((piece) => (
        <polyline
          key={piece}
          points={piece}
          fill="none"
          stroke="var(--ink-2)"
          strokeWidth={lineWidth}
          strokeLinejoin="round"
          strokeLinecap="round"
        />
      ))}
    </svg>
  );
}
