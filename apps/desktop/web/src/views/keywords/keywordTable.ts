import type { Board, BoardRow, SectionId } from "../../api/types";
import { verdictRank, type VerdictFilter } from "../shared/verdicts";

export type TableRow = BoardRow & { section: SectionId };
export type SectionTab = "all" | SectionId;
export type SortKey = "label" | "verdict" | "top10" | "bestRank" | "volume" | "difficulty" | "popularity" | "reviews" | "markets" | "added" | "source";
export type Sort = { key: SortKey; descending: boolean } | null;

export type Column = { key: SortKey; label: string; numeric: boolean; hover?: string; descending: boolean };

export const COLUMNS: readonly Column[] = [
  { key: "label", label: "Keyword", numeric: false, descending: false },
  { key: "verdict", label: "Verdict", numeric: false, descending: false },
  { key: "top10", label: "Top 10", numeric: true, hover: "Markets where you rank in the top 10", descending: true },
  { key: "bestRank", label: "Best rank", numeric: true, descending: false },
  { key: "volume", label: "Est. volume", numeric: true, hover: "Average estimated search volume from live results (0–100)", descending: true },
  { key: "difficulty", label: "Difficulty", numeric: true, hover: "Average difficulty (0–100)", descending: true },
  { key: "popularity", label: "Popularity", numeric: true, hover: "Average real popularity from your connected source", descending: true },
  { key: "reviews", label: "Median reviews", numeric: true, hover: "Median ratings of the leading apps", descending: true },
  { key: "markets", label: "Markets", numeric: true, descending: true },
  { key: "added", label: "Added", numeric: false, descending: true },
  { key: "source", label: "Source", numeric: false, descending: false },
];

export const tableRows = (board: Board): TableRow[] =>
  board.sections.flatMap((s) => s.rows.map((row) => ({ ...row, section: s.id })));

export function sectionCounts(rows: readonly TableRow[]): Record<SectionTab, number> {
  const count = (id: SectionId) => rows.filter((r) => r.section === id).length;
  return { all: rows.length - count("hidden"), listing: count("listing"), idea: count("idea"), hidden: count("hidden") };
}

export function filterRows(rows: readonly TableRow[], tab: SectionTab, verdict: VerdictFilter, text: string): TableRow[] {
  const needle = text.trim().toLowerCase();
  return rows.filter(
    (r) =>
      (tab === "all" ? r.section !== "hidden" : r.section === tab) &&
      (verdict === "any" || r.summary.verdict === verdict) &&
      (!needle || r.label.includes(needle) || Object.values(r.cells).some((c) => c.phrase.toLowerCase().includes(needle))),
  );
}

const valueOf: Record<SortKey, (r: TableRow) => string | number | null> = {
  label: (r) => r.label,
  verdict: (r) => verdictRank(r.summary.verdict),
  top10: (r) => r.summary.top10,
  bestRank: (r) => r.summary.bestRank,
  volume: (r) => r.summary.avgVolume,
  difficulty: (r) => r.summary.avgDifficulty,
  popularity: (r) => r.summary.avgPopularity,
  reviews: (r) => r.summary.reviewsMedian,
  markets: (r) => r.summary.markets,
  added: (r) => r.summary.addedAt,
  source: (r) => r.source,
};

// Missing values sort last in both directions; the sort is stable.
export function sortRows(rows: readonly TableRow[], sort: Sort): TableRow[] {
  if (!sort) return [...rows];
  const value = valueOf[sort.key];
  const sign = sort.descending ? -1 : 1;
  return [...rows].sort((a, b) => {
    const x = value(a);
    const y = value(b);
    if (x === null && y === null) return 0;
    if (x === null) return 1;
    if (y === null) return -1;
    const order = typeof x === "number" && typeof y === "number" ? x - y : String(x).localeCompare(String(y));
    return sign * order;
  });
}

// Clicking the sorted column flips it; another column starts in its default direction.
export function nextSort(sort: Sort, column: Column): Sort {
  return sort?.key === column.key ? { key: column.key, descending: !sort.descending } : { key: column.key, descending: column.descending };
}

// Accents and case dropped, white space made single.
export const normalisePhrase = (phrase: string) =>
  phrase.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().trim().replace(/\s+/g, " ");

// Per keyword: country → the label of the first other keyword with the same phrase there.
export function duplicatePhrases(rows: readonly BoardRow[]): Map<string, Map<string, string>> {
  const groups = new Map<string, BoardRow[]>();
  for (const row of rows) {
    for (const [country, cell] of Object.entries(row.cells)) {
      const phrase = normalisePhrase(cell.phrase);
      if (!phrase) continue;
      const key = `${country}\u0000${phrase}`;
      groups.set(key, [...(groups.get(key) ?? []), row]);
    }
  }
  const found = new Map<string, Map<string, string>>();
  for (const [key, members] of groups) {
    if (members.length < 2) continue;
    const country = key.slice(0, key.indexOf("\u0000"));
    const byId = [...members].sort((a, b) => a.keywordId.localeCompare(b.keywordId));
    for (const row of members) {
      const other = byId.find((r) => r.keywordId !== row.keywordId)!;
      const mine = found.get(row.keywordId) ?? new Map<string, string>();
      mine.set(country, other.label);
      found.set(row.keywordId, mine);
    }
  }
  return found;
}
