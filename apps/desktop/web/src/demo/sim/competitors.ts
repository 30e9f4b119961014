import type { AppSummary, Cell, CompetitorRow } from "../../api/types";
import type { DemoProject } from "../state";
import { topTen } from "./cards";
import { demandOf } from "./cells";

export type CellsOfRow = Record<string, Cell>;

type Tally = { app: AppSummary; shared: number; ahead: number; behind: number; score: number; positions: number[] };

const MAX_ROWS = 12;
const KEPT = 15;

// Apps that recur in the top ten of a project's phrases, strongest first.
export function competitorsOf(project: DemoProject, rows: CellsOfRow[], markets: string[], minShared: number): CompetitorRow[] {
  const tallies = new Map<string, Tally>();
  for (const cells of rows.slice(0, MAX_ROWS)) {
    for (const market of markets) {
      const cell = cells[market];
      if (!cell?.checked) continue;
      for (const result of topTen(project, cell, market)) {
        if (result.isMine) continue;
        const tally = tallies.get(result.app.name) ?? { app: result.app, shared: 0, ahead: 0, behind: 0, score: 0, positions: [] };
        tally.shared += 1;
        tally.positions.push(result.position);
        if (cell.rank === null || cell.rank > result.position) {
          tally.ahead += 1;
          tally.score += Math.max(5, demandOf(cell)) * (11 - result.position);
        } else {
          tally.behind += 1;
        }
        tallies.set(result.app.name, tally);
      }
    }
  }
  return [...tallies.values()]
    .filter((t) => t.shared >= minShared)
    .sort((a, b) => b.score - a.score)
    .slice(0, KEPT)
    .map((t) => ({
      app: t.app,
      relation: t.ahead > t.behind ? "losing_to" : t.behind > 0 ? "ahead_of" : "top",
      aheadCount: t.ahead,
      behindCount: t.behind,
      avgRank: Math.round((t.positions.reduce((s, p) => s + p, 0) / t.positions.length) * 10) / 10,
      sharedPhrases: t.shared,
      score: t.score,
    }));
}
