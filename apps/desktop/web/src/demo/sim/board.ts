import type { Board, BoardRow, Cell, RowSummary, SectionId, TermDetail, Verdict } from "../../api/types";
import { findKeyword, findProject } from "../actions/lookup";
import { findMarket, marketRow } from "../sample/markets";
import { projectSummary } from "../summary";
import type { DemoKeyword, DemoProject, DemoState } from "../state";
import { topTen } from "./cards";
import { cellOf } from "./cells";
import { competitorsOf } from "./competitors";

const SECTIONS: SectionId[] = ["listing", "idea", "hidden"];
const VERDICTS: Verdict[] = ["winning", "climb", "opportunity", "consider", "tough", "replace", "drop", "unknown", "unchecked"];

const mean = (values: (number | null | undefined)[]) => {
  const present = values.filter((v): v is number => typeof v === "number");
  return present.length ? Math.round(present.reduce((s, v) => s + v, 0) / present.length) : null;
};

function summaryOf(project: DemoProject, keyword: DemoKeyword, cells: Cell[]): RowSummary {
  const ranks = cells.map((c) => c.rank).filter((r): r is number => r !== null);
  const anyChecked = cells.some((c) => c.checked);
  return {
    top10: ranks.filter((r) => r <= 10).length,
    ranked: ranks.length,
    markets: cells.length,
    bestRank: ranks.length ? Math.min(...ranks) : null,
    avgVolume: mean(cells.map((c) => c.estimate.volume)),
    avgDifficulty: mean(cells.map((c) => c.estimate.difficulty)),
    avgPopularity: mean(cells.map((c) => c.popularity?.score)),
    reviewsMedian: anyChecked ? Math.round(0.8 * project.ratingCount + (keyword.label.length % 7) * 900) : null,
    verdict: VERDICTS.find((v) => cells.some((c) => c.verdict === v)) ?? "unchecked",
    addedAt: keyword.addedAt,
  };
}

const knownMarkets = (project: DemoProject) => project.markets.filter((m) => findMarket(project.store, m));

export function rowOf(state: DemoState, project: DemoProject, keyword: DemoKeyword, now = Date.now()): BoardRow {
  const markets = knownMarkets(project);
  const cells = Object.fromEntries(markets.map((m) => [m, cellOf(state, project, keyword, m, now)]));
  return { keywordId: keyword.id, label: keyword.label, source: keyword.source, cells, summary: summaryOf(project, keyword, Object.values(cells)) };
}

// The board of a project, computed afresh from the state.
export function boardOf(state: DemoState, projectId: string, now = Date.now()): Board {
  const project = findProject(state, projectId);
  const markets = knownMarkets(project);
  const keywords = state.keywords.filter((k) => k.projectId === project.id);
  const sections = SECTIONS.map((id) => ({
    id,
    rows: keywords.filter((k) => k.section === id).map((k) => rowOf(state, project, k, now)),
  }));
  const visible = sections.filter((s) => s.id !== "hidden").flatMap((s) => s.rows.map((r) => r.cells));
  return {
    project: projectSummary(state, project),
    markets: markets.map((m) => findMarket(project.store, m)!),
    sections,
    competitors: competitorsOf(project, visible, [project.mainMarket], 2),
    competitorsByMarket: Object.fromEntries(markets.map((m) => [m, competitorsOf(project, visible, [m], 2)])),
    checkedAt: project.checkedAt,
  };
}

// One keyword in one market with its leading apps and rivals.
export function termOf(state: DemoState, projectId: string, keywordId: string, market: string): TermDetail {
  const project = findProject(state, projectId);
  const keyword = findKeyword(state, keywordId);
  const cell = cellOf(state, project, keyword, market);
  return {
    projectId,
    keywordId,
    label: keyword.label,
    market: marketRow(project.store, market),
    cell,
    top: cell.checked ? topTen(project, cell, market) : [],
    competitors: competitorsOf(project, [{ [market]: cell }], [market], 1),
    checkedAt: cell.checked ? project.checkedAt : null,
  };
}
