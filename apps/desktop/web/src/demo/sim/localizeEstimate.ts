import type { LocalizeEstimate, LocalizeScope } from "../../api/types";
import { findProject } from "../actions/lookup";
import type { DemoState } from "../state";
import { optimizerOf } from "../studio/actions";
import { localizeTargets } from "../studio/locales";

const LOCALES_PER_BATCH = 8;
const SECONDS_PER_AI_CALL = 20;
const SECONDS_PER_REQUEST = 1.2;

const english = (locale: string) => /^en($|[-_])/i.test(locale);

// What a localisation of the chosen listing would take: the same targets
// as the run, its AI calls and store requests, and the time they need.
export function localizeEstimateOf(state: DemoState, projectId: string, scope: LocalizeScope = "all"): LocalizeEstimate {
  const project = findProject(state, projectId);
  const optimizer = optimizerOf(state, project);
  const targets = localizeTargets(project, optimizer, { scope });
  const t = targets.length;
  const s = Math.max(1, optimizer.corePhrases.length);
  const foreign = targets.filter((x) => !english(x.locale)).length;
  const perCountry = new Map<string, number>();
  for (const x of targets) perCountry.set(x.market, (perCountry.get(x.market) ?? 0) + 1);
  const all = scope === "all";
  const batches = foreign > 0 ? Math.max(Math.max(0, ...perCountry.values()), Math.ceil(t / LOCALES_PER_BATCH)) : 0;
  const aiCalls = all ? batches + t : 2 * t;
  const phrases = all ? (perCountry.size + foreign) * s : 3 * t * s;
  const parallel = all ? 2 : 1;
  const requests = phrases * (project.store === "apple" ? 2 : 1);
  const etaSeconds = all
    ? Math.ceil(Math.max((aiCalls * SECONDS_PER_AI_CALL) / parallel, requests * SECONDS_PER_REQUEST))
    : Math.ceil(aiCalls * SECONDS_PER_AI_CALL + requests * SECONDS_PER_REQUEST);
  const others = project.markets.filter((m) => m !== project.mainMarket);
  const newLocales = targets.filter((x) => {
    const at = others.indexOf(x.market);
    return at < 0 || at % 2 === 1;
  }).length;
  return { projectId, scope, locales: t, newLocales, aiCalls, parallel, phrases, cached: 0, requests, etaSeconds };
}
