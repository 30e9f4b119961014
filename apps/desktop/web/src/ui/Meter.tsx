import { MISSING } from "../format/numbers";

export const clampScore = (value: number) => Math.round(Math.min(100, Math.max(0, value)));

// Where high is bad (difficulty) the fill judges the value; else it is plain.
export function meterColor(value: number, invert: boolean): string {
  if (!invert) return "var(--ink-3)";
  if (value > 66) return "var(--bad)";
  if (value > 40) return "var(--warn)";
  return "var(--good)";
}

// `text` shows the value on another scale than the fill's 0–100.
export function Meter({
  value,
  label,
  invert = false,
  text,
}: {
  value: number | null | undefined;
  label: string;
  invert?: boolean;
  text?: string;
}) {
  if (value === null || value === undefined || !Number.isFinite(value)) {
    return (
      <span className="faint" aria-label={`${label}: no data`}>
        {MISSING}
      </span>
    );
  }
  const shown = clampScore(value);
  const written = text ?? String(shown);
  return (
    <span className="meter" role="img" aria-label={`${label}: ${written}`}>
      <span className="meterTrack">
        <span className="meterFill" style={{ display: "block", width: `${shown}%`, background: meterColor(shown, invert) }} />
      </span>
      <span className="num">{written}</span>
    </span>
  );
}
