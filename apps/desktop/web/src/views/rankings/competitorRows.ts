import type { Board, CompetitorRelation, CompetitorRow } from "../../api/types";

export type CompetitorTab = CompetitorRelation;

// A market's rivals: its own entry, else the main market's list for the main market.
export function competitorRowsFor(board: Board, country: string): CompetitorRow[] {
  const entry = board.competitorsByMarket[country];
  if (entry) return entry;
  return country === board.project.mainMarket ? board.competitors : [];
}

export function rowsForTab(rows: readonly CompetitorRow[], tab: CompetitorTab): CompetitorRow[] {
  if (tab === "top") return [...rows].sort((a, b) => (a.avgRank ?? 99) - (b.avgRank ?? 99));
  return rows.filter((r) => r.relation === tab);
}

export const PANEL_KEY = "vantorium.rankings.competitors";

export function readPanelShown(): boolean {
  try {
    return localStorage.getItem(PANEL_KEY) !== "0";
  } catch {
    return true;
  }
}

export function writePanelShown(shown: boolean): void {
  try {
    localStorage.setItem(PANEL_KEY, shown ? "1" : "0");
  } catch {
    // Kept for this run only.
  }
}
