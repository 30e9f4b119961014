import type { Cell } from "../../api/types";
import { verdictInfo } from "../../format/labels";
import { FADED_NOTE, FALLBACK_NOTE, UNCALIBRATED_NOTE, type CellFlags, type Metric } from "./metrics";

const shown = (value: number | null | undefined) => (value === null || value === undefined ? "–" : String(value));

// What a screen reader hears for a grid cell.
export function cellName(label: string, country: string, cell: Cell): string {
  const head = `${label} in ${country.toUpperCase()}`;
  if (!cell.checked) return `${head}: not checked`;
  if (cell.rank === null) return `${head}: not ranked`;
  return `${head}: rank ${cell.rank}${cell.rank <= 3 ? ", top 3" : ""}`;
}

// The hover text of a grid cell: figures, verdict and the notes that apply.
export function cellHover(cell: Cell, flags: CellFlags): string {
  if (!cell.checked) return "Not checked yet";
  const rank = cell.rank === null ? "not ranked" : String(cell.rank);
  const popularity = cell.popularity ? `popularity ${cell.popularity.score}` : "no popularity data";
  const info = verdictInfo[cell.verdict];
  const lines = [
    `“${cell.phrase}” rank ${rank}, estimated volume ${shown(cell.estimate.volume)}, difficulty ${shown(cell.estimate.difficulty)}, ${popularity}`,
    `Verdict: ${info.label}. ${info.help}`,
  ];
  if (flags.uncalibrated) lines.push(UNCALIBRATED_NOTE);
  if (flags.fallback) lines.push(FALLBACK_NOTE);
  if (flags.faded) lines.push(FADED_NOTE);
  return lines.join("\n");
}

// The rank-change mark's words, as RankDelta writes them: "new", "out" or
// the number of places; nothing when the rank held.
export function deltaText(now: number | null | undefined, before: number | null | undefined): string {
  const hasNow = now !== null && now !== undefined;
  const hasBefore = before !== null && before !== undefined;
  if (!hasNow && !hasBefore) return "";
  if (!hasBefore) return "new";
  if (!hasNow) return "out";
  return now === before ? "" : String(Math.abs(before - now));
}

// The same mark in words: which way the rank moved since the last check.
function deltaWords(now: number | null | undefined, before: number | null | undefined): string {
  const mark = deltaText(now, before);
  if (mark === "new") return "newly ranked";
  if (mark === "out") return "dropped out";
  if (!mark) return "";
  return `${(now ?? 0) < (before ?? 0) ? "up" : "down"} ${mark}`;
}

const metricWords: Record<Metric, string> = { rank: "rank", difficulty: "difficulty", volume: "volume", popularity: "popularity" };

function metricValue(cell: Cell, metric: Metric): number | null | undefined {
  if (metric === "rank") return cell.rank;
  if (metric === "difficulty") return cell.estimate.difficulty;
  if (metric === "volume") return cell.estimate.volume;
  return cell.popularity ? cell.popularity.score : null;
}

// A cell's accessible name: what it is, then the figures exactly as it
// shows them (so a voice command repeating them finds it), each named in
// words after them.
export function cellLabel(label: string, country: string, cell: Cell, metrics: readonly Metric[], flags: CellFlags): string {
  const name = cellName(label, country, cell);
  if (!cell.checked) return name;
  const figures = metrics.map((metric) => {
    const value = shown(metricValue(cell, metric));
    if (metric !== "rank") return `${metric === "difficulty" && flags.uncalibrated && value !== "–" ? "≈" : ""}${value}`;
    return [value, deltaText(cell.rank, cell.prevRank)].filter(Boolean).join(" ");
  });
  const words = metrics.map((metric) => {
    const said = `${metricWords[metric]} ${shown(metricValue(cell, metric))}`;
    const moved = metric === "rank" ? deltaWords(cell.rank, cell.prevRank) : "";
    return moved ? `${said}, ${moved}` : said;
  });
  return `${name}. Shown: ${figures.join(" ")} (${words.join(", ")})`;
}
