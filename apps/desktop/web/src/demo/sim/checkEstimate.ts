import type { CheckEstimate } from "../../api/types";
import { findProject } from "../actions/lookup";
import type { DemoState } from "../state";

const SECONDS_PER_REQUEST = 2.2;
const GOOGLE_PARTIAL_EXTRA = 15;

// Requests and time of a rank check over some or all of a project's markets.
export function checkEstimateOf(state: DemoState, projectId: string, markets?: string[], force = false): CheckEstimate {
  const project = findProject(state, projectId);
  const over = markets && markets.length > 0 ? project.markets.filter((m) => markets.includes(m)) : project.markets;
  const visible = state.keywords.filter((k) => k.projectId === project.id && k.section !== "hidden");
  const phrases = visible.length * over.length;
  const checked = visible.reduce((n, k) => n + over.filter((m) => k.checked.includes(m)).length, 0);
  const cached = force ? 0 : checked;
  const uncached = phrases - cached;
  const requests =
    project.store === "google"
      ? uncached + (uncached > 0 && checked < phrases ? GOOGLE_PARTIAL_EXTRA : 0)
      : 2 * uncached;
  return {
    projectId,
    phrases,
    cached,
    requests,
    etaSeconds: Math.ceil(SECONDS_PER_REQUEST * requests),
    cacheHitPct: project.store === "google" && phrases > 0 ? Math.round((checked / phrases) * 1000) / 10 : null,
  };
}
