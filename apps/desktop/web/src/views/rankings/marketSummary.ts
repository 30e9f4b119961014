import type { BoardRow, Cell, MarketInfo, Point } from "../../api/types";
import type { Tone } from "./metrics";

const WEEK_MS = 7 * 86_400_000;

export type MarketSummary = {
  country: string;
  top10: number;
  total: number;
  trend: number | null;
  climb: { label: string; rank: number } | null;
  tone: Tone;
};

const inTop10 = (rank: number | null | undefined) => rank !== null && rank !== undefined && rank >= 1 && rank <= 10;

// The rank a week before the last history day; undefined without one.
export function weekAgoRank(history: readonly Point[]): number | null | undefined {
  if (history.length === 0) return undefined;
  const cutoff = Date.parse(history[history.length - 1].day) - WEEK_MS;
  for (let i = history.length - 1; i >= 0; i--) {
    if (Date.parse(history[i].day) <= cutoff) return history[i].rank;
  }
  return undefined;
}

// Top-10 count, week trend and next keyword to push in one market.
export function marketSummary(rows: readonly BoardRow[], market: MarketInfo): MarketSummary {
  const cells = rows
    .map((row) => ({ row, cell: row.cells[market.country] as Cell | undefined }))
    .filter((x): x is { row: BoardRow; cell: Cell } => Boolean(x.cell?.checked));
  const top10 = cells.filter((x) => inTop10(x.cell.rank)).length;
  const weekAgo = cells.map((x) => weekAgoRank(x.cell.history)).filter((r) => r !== undefined);
  const trend = weekAgo.length === 0 ? null : top10 - weekAgo.filter(inTop10).length;
  let climb: MarketSummary["climb"] = null;
  for (const { row, cell } of cells) {
    if (cell.rank !== null && cell.rank > 3 && (climb === null || cell.rank < climb.rank)) climb = { label: row.label, rank: cell.rank };
  }
  const total = cells.length;
  const share = total === 0 ? 0 : top10 / total;
  const tone: Tone = total === 0 ? "bad" : share >= 0.5 ? "good" : share >= 0.2 ? "warn" : "bad";
  return { country: market.country, top10, total, trend, climb, tone };
}

// What a card's figures leave unsaid, read after them: the card is named by
// what it shows (so a voice command naming it finds it), then this.
export function summaryTail(s: MarketSummary, pressed: boolean): string {
  const trend = s.trend ? (s.trend > 0 ? `. Up ${s.trend} this week` : `. Down ${-s.trend} this week`) : "";
  return trend + (pressed ? ". Showing only this market" : ". Show only this market");
}
