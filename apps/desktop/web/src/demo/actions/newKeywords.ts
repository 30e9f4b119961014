import type { JobKind, Store } from "../../api/types";
import type { Ctx } from "../context";
import { newId } from "../ids";
import { localisedPhrases } from "../sim/localise";
import type { DemoKeyword, DemoState, KeywordSource, Section } from "../state";
import { startCheck } from "./checkJob";

export type NewKeyword = { label: string; section: Section; source: KeywordSource; localize?: boolean };

// Fresh keywords of a project: phrases for its markets, nothing checked yet.
export function makeKeywords(project: { id: string; store: Store; markets: string[] }, list: NewKeyword[]): DemoKeyword[] {
  const addedAt = new Date().toISOString();
  return list.map((k) => ({
    id: newId("k"),
    projectId: project.id,
    label: k.label,
    source: k.source,
    section: k.section,
    addedAt,
    phrases: localisedPhrases(project.store, k.label, project.markets, k.localize ?? true),
    overrides: {},
    checked: [],
  }));
}

// A job that, once done, adds AI ideas to the project and checks them.
export function ideaJob(
  ctx: Ctx,
  spec: { kind: JobKind; projectId: string; label: string; units: number; checkPrefix?: string },
  ideas: (state: DemoState) => string[],
): void {
  ctx.startJob({
    kind: spec.kind,
    projectId: spec.projectId,
    label: spec.label,
    units: spec.units,
    onDone: (done) => {
      const state = done.get();
      const project = state.projects.find((p) => p.id === spec.projectId);
      if (!project) return;
      const added = makeKeywords(project, ideas(state).map((label) => ({ label, section: "idea", source: "ai" })));
      done.set((s) => ({ ...s, keywords: [...s.keywords, ...added] }));
      startCheck(done, project.id, undefined, spec.checkPrefix);
    },
  });
}
