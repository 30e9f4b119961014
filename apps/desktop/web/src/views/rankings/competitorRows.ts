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

// The user's stored choice: "0" hides the panel, any other value shows it;
// null when there is none (or storage cannot be read).
export function readPanelChoice(): boolean | null {
  try {
    const value = localStorage.getItem(PANEL_KEY);
    return value === null ? null : value !== "0";
  } catch {
    return null;
  }
}

export function writePanelShown(shown: boolean): void {
  try {
    localStorage.setItem(PANEL_KEY, shown ? "1" : "0");
  } catch {
    // Kept for this run only.
  }
}
