import type { BoardRow, Cell, MarketInfo } from "../../api/types";
import { flagEmoji } from "../../format/time";
import { verdictRank, type VerdictFilter } from "../shared/verdicts";

export type Grouping = "keyword" | "market";
export type LineSort = "board" | "rank" | "volume" | "difficulty" | "verdict";
export type Line = { key: string; row: BoardRow; market: MarketInfo; cell: Cell };
export type Group = { key: string; title: string; lines: Line[] };

const sortValue: Record<Exclude<LineSort, "board">, (cell: Cell) => number> = {
  rank: (c) => (c.checked && c.rank !== null ? c.rank : 9999),
  volume: (c) => -(c.estimate.volume ?? -1),
  difficulty: (c) => c.estimate.difficulty ?? 999,
  verdict: (c) => verdictRank(c.verdict),
};

const lineOf = (row: BoardRow, market: MarketInfo): Line[] => {
  const cell = row.cells[market.country];
  return cell ? [{ key: `${row.keywordId}:${market.country}`, row, market, cell }] : [];
};

// The table's groups after the focus and verdict filters and the sort.
export function tableGroups(
  rows: readonly BoardRow[],
  markets: readonly MarketInfo[],
  grouping: Grouping,
  verdict: VerdictFilter,
  sort: LineSort,
  focused: string | null,
): Group[] {
  const raw: Group[] =
    grouping === "keyword"
      ? rows.map((row) => ({ key: row.keywordId, title: row.label, lines: markets.flatMap((m) => lineOf(row, m)) }))
      : markets.map((m) => ({ key: m.country, title: `${flagEmoji(m.country)} ${m.name}`, lines: rows.flatMap((row) => lineOf(row, m)) }));
  return raw
    .map((group) => {
      const kept = group.lines.filter(
        (l) => (!focused || l.market.country === focused) && (verdict === "any" || l.cell.verdict === verdict),
      );
      if (sort !== "board") {
        const value = sortValue[sort];
        kept.sort((a, b) => value(a.cell) - value(b.cell));
      }
      return { ...group, lines: kept };
    })
    .filter((group) => group.lines.length > 0);
}
