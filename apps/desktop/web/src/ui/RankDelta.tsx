import { ChevronDown, ChevronUp } from "lucide-react";

export function RankDelta({ now, before }: { now: number | null | undefined; before: number | null | undefined }) {
  const hasNow = now !== null && now !== undefined;
  const hasBefore = before !== null && before !== undefined;
  if (!hasNow && !hasBefore) return null;
  if (!hasBefore) {
    return (
      <span className="delta up" title="Newly ranked">
        new
      </span>
    );
  }
  if (!hasNow) {
    return (
      <span className="delta down" title={`Dropped out (was ${before})`}>
        out
      </span>
    );
  }
  const change = before - now;
  if (change === 0) return null;
  const size = Math.abs(change);
  // The direction is drawn as an arrow; a screen reader hears it in words.
  return change > 0 ? (
    <span className="delta up" title={`Up ${size} since the last check`}>
      <ChevronUp size={12} aria-hidden="true" />
      <span className="visually-hidden">up </span>
      {size}
    </span>
  ) : (
    <span className="delta down" title={`Down ${size} since the last check`}>
      <ChevronDown size={12} aria-hidden="true" />
      <span className="visually-hidden">down </span>
      {size}
    </span>
  );
}
