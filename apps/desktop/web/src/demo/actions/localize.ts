import { findProject } from "./lookup";
import { family } from "./types";
import { localizeEstimateOf } from "../sim/localizeEstimate";

// The listing's localisation runs as one optimizer job, a language a step:
// every listing language of the store, or the tracked markets' ones.
export const localizeActions = family({
  "optimizer.localize": (ctx, a) => {
    const state = ctx.get();
    const project = findProject(state, a.projectId);
    const languages = a.scope === "all" ? localizeEstimateOf(state, project.id).locales : (a.locales?.length ?? project.markets.length);
    ctx.startJob({ kind: "optimizer", projectId: project.id, label: `Localizing listing into ${languages} languages`, units: languages });
  },
});
