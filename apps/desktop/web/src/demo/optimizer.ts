import type { OptimizerState } from "../api/types";
import type { DemoProject } from "./state";

// An optimizer document that has not been started.
export function freshOptimizer(project: DemoProject): OptimizerState {
  return {
    projectId: project.id,
    store: project.store,
    step: "idle",
    mainLocale: null,
    mainMarket: null,
    current: { ...project.listing },
    options: [],
    chosenOptionId: null,
    corePhrases: [],
    locales: [],
    stale: false,
    lastPublishedAt: null,
    lastPublishedVersion: null,
    rationale: null,
    copy: {
      description: null,
      promotionalText: null,
      publishDescription: false,
      publishPromotionalText: false,
      targetPhrases: [],
      rationale: null,
      analysis: [],
      currentAnalysis: [],
    },
    lastError: null,
    failedLocales: [],
    localizeScope: "markets",
  };
}
