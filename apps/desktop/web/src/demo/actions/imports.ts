import type { Ctx } from "../context";
import { normaliseLabel } from "../../format/text";
import { astroApps, baseName, readKeywordColumn } from "../sim/imports";
import { startCheck } from "./checkJob";
import { findProject } from "./lookup";
import { makeKeywords } from "./newKeywords";
import { family, type ActionOf } from "./types";

const IMPORT_UNITS = 4;

// Adds the phrases a project lacks as imported ideas, then checks them.
function addImported(ctx: Ctx, projectId: string, phrases: string[], checkLabel: (n: number) => string): void {
  const state = ctx.get();
  const project = state.projects.find((p) => p.id === projectId);
  if (!project) return;
  const have = new Set(state.keywords.filter((k) => k.projectId === projectId).map((k) => k.label));
  const fresh = [...new Set(phrases)].filter((p) => !have.has(p));
  if (fresh.length === 0) return;
  const added = makeKeywords(project, fresh.map((label) => ({ label, section: "idea", source: "import" })));
  ctx.set((s) => ({ ...s, keywords: [...s.keywords, ...added] }));
  startCheck(ctx, projectId, undefined, checkLabel(fresh.length));
}

function importAstro(ctx: Ctx, projectId?: string): void {
  ctx.startJob({
    kind: "import",
    projectId: projectId ?? null,
    label: "Import from Astro on this Mac",
    units: IMPORT_UNITS,
    onDone: (done) => {
      const targets = done.get().projects.filter((p) => p.store === "apple" && p.appId && (!projectId || p.id === projectId));
      for (const project of targets) {
        const app = astroApps.find((a) => a.appId === project.appId);
        if (app) addImported(done, project.id, app.phrases, (n) => `Check ${n} keywords from Astro`);
      }
    },
  });
}

function importFile(ctx: Ctx, a: ActionOf<"import.file">): void {
  if (a.projectId) findProject(ctx.get(), a.projectId);
  if (a.preview) return;
  if (a.format === "astro" && !a.path.trim()) return importAstro(ctx, a.projectId);
  const projectId = a.projectId;
  ctx.startJob({
    kind: "import",
    projectId: projectId ?? null,
    label: `Import ${a.path}`,
    units: IMPORT_UNITS,
    onDone: (done) => {
      const content = done.memory.imports.get(baseName(a.path));
      if (!projectId || content === undefined) return;
      const { rows, keyword } = readKeywordColumn(content);
      if (keyword < 0) return;
      const phrases = rows.map((r) => normaliseLabel(r[keyword] ?? "")).filter((p) => p.length >= 1 && p.length <= 100);
      addImported(done, projectId, phrases, (n) => `Check ${n} imported keywords`);
    },
  });
}

export const importActions = family({ "import.file": importFile });
