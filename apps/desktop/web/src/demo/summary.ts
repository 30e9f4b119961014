import type { ProjectSummary } from "../api/types";
import { simulatedRank, phraseIn } from "./sim/ranks";
import type { DemoProject, DemoState } from "./state";

// A project as the snapshot and the board list it, its counters computed.
export function projectSummary(state: DemoState, project: DemoProject): ProjectSummary {
  const visible = state.keywords.filter((k) => k.projectId === project.id && k.section !== "hidden");
  const top10 = visible.filter((k) => {
    const rank = simulatedRank(project, k, project.mainMarket, 0);
    return rank !== null && rank <= 10;
  });
  const pairs = new Map<string, boolean>();
  for (const market of project.markets) {
    for (const keyword of visible) {
      const key = `${market}|${phraseIn(keyword, market).toLowerCase()}`;
      pairs.set(key, (pairs.get(key) ?? false) || keyword.checked.includes(market));
    }
  }
  const checked = [...pairs.values()].filter(Boolean).length;
  const { ratingCount: _r, listing: _l, epoch: _e, ...stored } = project;
  return {
    ...stored,
    keywordCount: visible.length,
    top10Count: top10.length,
    busy: state.jobs.some((j) => j.projectId === project.id && (j.status === "queued" || j.status === "running")),
    checkedPhrases: checked,
    uncheckedPhrases: pairs.size - checked,
    auditStep: state.optimizers[project.id]?.step ?? "idle",
  };
}
