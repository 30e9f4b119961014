import type { Cell } from "../../api/types";
import { verdictInfo } from "../../format/labels";
import { FADED_NOTE, FALLBACK_NOTE, UNCALIBRATED_NOTE, type CellFlags } from "./metrics";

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
