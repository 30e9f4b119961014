import type { LocalizeEstimate } from "../../api/types";
import { findProject } from "../actions/lookup";
import { marketTable } from "../sample/markets";
import type { DemoState } from "../state";

const PHRASES_PER_LOCALE = 12;
const LOCALES_PER_BATCH = 5;
const PARALLEL_AI = 3;
const SECONDS_PER_SEARCH = 2.2;
const SECONDS_PER_AI_CALL = 20;

// A localisation of the project's listing into every listing language of
// its store: the tracked markets' languages have a live listing and were
// searched today, the others are new.
export function localizeEstimateOf(state: DemoState, projectId: string): LocalizeEstimate {
  const project = findProject(state, projectId);
  const table = marketTable[project.store];
  const all = new Set(table.flatMap((m) => m.listingLocales));
  all.delete(project.listing.locale);
  const tracked = new Set(table.filter((m) => project.markets.includes(m.country)).flatMap((m) => m.listingLocales));
  const locales = all.size;
  const newLocales = [...all].filter((l) => !tracked.has(l)).length;
  const phrases = locales * PHRASES_PER_LOCALE;
  const cached = (locales - newLocales) * PHRASES_PER_LOCALE;
  const requests = phrases - cached;
  const aiCalls = Math.ceil(locales / LOCALES_PER_BATCH) + locales;
  return {
    projectId,
    scope: "all",
    locales,
    newLocales,
    aiCalls,
    parallel: PARALLEL_AI,
    phrases,
    cached,
    requests,
    etaSeconds: Math.ceil(requests * SECONDS_PER_SEARCH + Math.ceil(aiCalls / PARALLEL_AI) * SECONDS_PER_AI_CALL),
  };
}
