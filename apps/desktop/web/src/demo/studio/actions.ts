import type { CopyField, LocaleDraft, OptimizerState } from "../../api/types";
import type { Ctx } from "../context";
import { nowIso } from "../context";
import { fail } from "../errors";
import { newId } from "../ids";
import { findProject, replaceProject } from "../actions/lookup";
import { family } from "../actions/types";
import { freshOptimizer } from "../optimizer";
import { stream } from "../sim/random";
import type { DemoProject, DemoState } from "../state";
import { analyse, copyFieldsOf, copyText, rewriteRationale, rewrittenText } from "./copy";
import { composeListing, LIMITS, measuredOption, rankedPhrases } from "./listing";
import { composeLocale, localizeTargets, pendingDraft, withMetrics, writeDraft, type Target } from "./locales";

const FEATURE = "Listing studio";
const FAIL_MARK = /\[fail\]/i;
const AI_FLOOR = [2, 4, 0];
const RATIONALES = [
  "Leads with your highest-reach phrase in the name and pairs two mid-difficulty phrases in the subtitle.",
  "Trades a little reach for easier phrases where you already rank on page one.",
  "Pushes long-tail phrases into visible fields to climb faster in smaller markets.",
  "Balances reach across your top phrases and frees keyword-field room for new ideas.",
];
const DRAFT_FAILURE = "Claude Code didn't return usable listing options: the answer was missing the keyword field.";
const JA_FAILURE = "Claude Code sent back an empty answer, even after a retry.";

const olderThanFloor = (version: string) => {
  const parts = version.split(".").map((p) => Number.parseInt(p, 10) || 0);
  for (let i = 0; i < AI_FLOOR.length; i++) {
    const d = (parts[i] ?? 0) - AI_FLOOR[i];
    if (d !== 0) return d < 0;
  }
  return false;
};

// The AI the studio's runs need: a ready provider, recent enough, with a model the plan has.
function aiGate(state: DemoState, feature = FEATURE): void {
  if (!state.ai.some((p) => p.ready)) fail("ai_not_configured", `${feature} needs an AI provider. Connect one in Settings \u203a AI.`, "setup_ai");
  const selected = state.ai.find((p) => p.id === state.settings.aiProvider);
  if (!selected?.ready) return;
  if (selected.version && olderThanFloor(selected.version)) fail("ai_error", `This copy of ${selected.name} is too old for the selected model.`, "setup_ai");
  if (selected.model === "opus") fail("ai_error", `The selected model isn't available in your ${selected.name} account or plan.`, "setup_ai");
}

export const optimizerOf = (state: DemoState, project: DemoProject) => state.optimizers[project.id] ?? freshOptimizer(project);

const setOptimizer = (ctx: Ctx, projectId: string, change: (o: OptimizerState, p: DemoProject, s: DemoState) => OptimizerState) =>
  ctx.set((s) => {
    const project = findProject(s, projectId);
    return { ...s, optimizers: { ...s.optimizers, [project.id]: change(optimizerOf(s, project), project, s) } };
  });

// The phrases the copy is measured against.
function targetPhrases(state: DemoState, project: DemoProject, o: OptimizerState): string[] {
  if (o.copy.targetPhrases.length) return o.copy.targetPhrases;
  if (o.corePhrases.length) return o.corePhrases;
  return rankedPhrases(state, project).slice(0, 4);
}

// What get_optimizer answers: the stored document with its analyses and
// locale metrics worked out afresh.
export function readOptimizer(state: DemoState, projectId: string): OptimizerState {
  const project = findProject(state, projectId);
  const o = optimizerOf(state, project);
  const phrases = targetPhrases(state, project, o);
  const fields = copyFieldsOf(project.store);
  const liveText = (f: CopyField) => (f === "description" ? o.current.description : o.current.promotionalText) ?? "";
  return {
    ...o,
    copy: {
      ...o.copy,
      analysis: fields.filter((f) => copyText(o, f) !== null).map((f) => analyse(f, copyText(o, f) ?? "", project.store, phrases)),
      currentAnalysis: fields.map((f) => analyse(f, liveText(f), project.store, phrases)),
    },
    locales: o.locales.map((d) => withMetrics(project, o, d)),
  };
}

function shuffled<T>(list: readonly T[], seed: string): T[] {
  const draw = stream(seed);
  const out = [...list];
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(draw() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

function draftOptions(state: DemoState, project: DemoProject, o: OptimizerState, count: number): OptimizerState["options"] {
  const ranked = rankedPhrases(state, project);
  const k = o.options.length;
  const firstEver = k === 0;
  return Array.from({ length: count }, (_, i) => {
    const n = k + i;
    const phrases = firstEver && i === 0 ? ranked : shuffled(ranked, `${project.id}|opt|${n}`);
    const listing = composeListing(project, phrases, o.mainLocale ?? "en-US");
    return measuredOption(
      project,
      o.current,
      { id: newId("opt"), label: `Option ${String.fromCharCode(65 + n)}`, recommended: firstEver && i === 0, custom: false, rationale: RATIONALES[n % RATIONALES.length] },
      listing,
      phrases,
    );
  });
}

function runError(kind: "start" | "more" | "localize", message: string) {
  return { kind, message, at: nowIso() };
}

function localize(ctx: Ctx, projectId: string, args: { locales?: string[]; remaining?: boolean; scope?: "markets" | "all" }) {
  const state = ctx.get();
  aiGate(state);
  const project = findProject(state, projectId);
  const o = optimizerOf(state, project);
  const targets = localizeTargets(project, o, args);
  if (targets.length === 0) {
    if (args.remaining) return;
    fail("invalid_input", "pick at least one locale other than the main listing locale");
  }
  const failing = (t: Target) => !args.remaining && t.locale.toLowerCase() === "ja" && !o.locales.some((d) => d.locale.toLowerCase() === "ja" && d.status !== "pending");
  setOptimizer(ctx, project.id, (x) => ({
    ...x,
    step: "localizing",
    localizeScope: args.scope ?? "markets",
    locales: [...x.locales, ...targets.filter((t) => !x.locales.some((d) => d.locale === t.locale)).map(pendingDraft)],
  }));
  const written = new Set<string>();
  const writeFirst = (done: number) =>
    setOptimizer(ctx, project.id, (x, p) => {
      let locales = x.locales;
      for (const t of targets.slice(0, done)) {
        if (written.has(t.locale) || failing(t)) continue;
        written.add(t.locale);
        const fresh = writeDraft(p, x, t);
        locales = locales.map((d): LocaleDraft => (d.locale === t.locale ? fresh : d));
      }
      return { ...x, locales };
    });
  ctx.startJob({
    kind: "optimizer",
    projectId: project.id,
    label: `Localizing listing \u00b7 ${project.name}`,
    units: targets.length,
    onProgress: (_c, done) => writeFirst(done),
    onDone: (c) => {
      writeFirst(targets.length);
      const failed = targets.filter(failing).map((t) => ({ locale: t.locale, reason: JA_FAILURE }));
      setOptimizer(c, project.id, (x) => {
        const kept = x.failedLocales.filter((f) => !written.has(f.locale) && !failed.some((n) => n.locale === f.locale));
        const failedLocales = [...kept, ...failed];
        const finished = x.locales.some((d) => d.status !== "pending");
        return {
          ...x,
          failedLocales,
          step: finished ? "ready" : "chosen",
          stale: false,
          lastError: failed.length
            ? runError("localize", `${failed.length} of ${targets.length} languages could not be written: ${failed.map((f) => `${f.locale} (${f.reason})`).join("; ")}`)
            : null,
        };
      });
    },
  });
}

// The listing studio's optimizer actions, simulated.
export const studioActions = family({
  "optimizer.start": (ctx, a) => {
    const state = ctx.get();
    aiGate(state);
    const project = findProject(state, a.projectId);
    const table = project.markets;
    const mainMarket = table.find((m) => m === project.mainMarket) ?? project.mainMarket;
    const fails = FAIL_MARK.test(a.directions ?? "");
    setOptimizer(ctx, project.id, (o, p) => ({
      ...freshOptimizer(p),
      current: o.current,
      lastPublishedAt: o.lastPublishedAt,
      lastPublishedVersion: o.lastPublishedVersion,
      copy: o.copy,
      lastError: o.lastError,
      step: "scouting",
      mainLocale: a.locale,
      mainMarket,
    }));
    ctx.startJob({
      kind: "optimizer",
      projectId: project.id,
      label: `Draft listing options \u00b7 ${project.name}`,
      units: 8,
      ...(fails ? { failWith: DRAFT_FAILURE } : {}),
      onFail: (c) => setOptimizer(c, project.id, (o) => ({ ...o, lastError: runError("start", DRAFT_FAILURE), step: o.options.length ? "options" : "idle" })),
      onDone: (c) =>
        setOptimizer(c, project.id, (o, p, s) => ({
          ...o,
          options: draftOptions(s, p, o, 3),
          step: "options",
          lastError: null,
          rationale: a.directions ? `Drafted with your direction: ${a.directions}` : "Drafted from your tracked phrases, ordered by reach and ease.",
        })),
    });
  },
  "optimizer.more": (ctx, a) => {
    const state = ctx.get();
    aiGate(state);
    const project = findProject(state, a.projectId);
    const count = Math.min(5, Math.max(1, a.count));
    const fails = FAIL_MARK.test(a.directions ?? "");
    ctx.startJob({
      kind: "optimizer",
      projectId: project.id,
      label: `More options \u00b7 ${project.name}`,
      units: 4,
      ...(fails ? { failWith: DRAFT_FAILURE } : {}),
      onFail: (c) => setOptimizer(c, project.id, (o) => ({ ...o, lastError: runError("more", DRAFT_FAILURE) })),
      onDone: (c) => setOptimizer(c, project.id, (o, p, s) => ({ ...o, options: [...o.options, ...draftOptions(s, p, o, count)], step: o.chosenOptionId ? o.step : "options", lastError: null })),
    });
  },
  "optimizer.option.add": (ctx, a) => {
    const state = ctx.get();
    const project = findProject(state, a.projectId);
    const o = optimizerOf(state, project);
    const first = o.options[0] ?? fail("invalid_input", "Draft options first, then add your own.");
    const option = measuredOption(
      project,
      o.current,
      { id: newId("opt"), label: a.label ?? "Custom", recommended: false, custom: true, rationale: "Your own edit." },
      a.listing,
      first.phrases.map((p) => p.phrase),
    );
    setOptimizer(ctx, project.id, (x) => ({ ...x, options: [...x.options, option] }));
  },
  "optimizer.option.update": (ctx, a) =>
    setOptimizer(ctx, a.projectId, (o, p) => {
      const old = o.options.find((x) => x.id === a.optionId) ?? fail("not_found", "That option no longer exists.");
      const updated = measuredOption(p, o.current, old, a.listing, old.phrases.map((x) => x.phrase));
      const staleNow = o.chosenOptionId === old.id && o.locales.length > 0;
      return {
        ...o,
        options: o.options.map((x) => (x.id === old.id ? updated : x)),
        stale: o.stale || staleNow,
        locales: staleNow ? o.locales.map((d) => ({ ...d, stale: true })) : o.locales,
      };
    }),
  "optimizer.option.remove": (ctx, a) =>
    setOptimizer(ctx, a.projectId, (o) => ({
      ...o,
      options: o.options.filter((x) => x.id !== a.optionId),
      chosenOptionId: o.chosenOptionId === a.optionId ? null : o.chosenOptionId,
    })),
  "optimizer.choose": (ctx, a) => {
    if (a.corePhrases.length < 1 || a.corePhrases.length > 4) fail("invalid_input", "Pick between one and four core phrases.");
    setOptimizer(ctx, a.projectId, (o) => {
      if (!o.options.some((x) => x.id === a.optionId)) fail("not_found", "That option no longer exists.");
      return {
        ...o,
        chosenOptionId: a.optionId,
        corePhrases: a.corePhrases,
        step: "chosen",
        stale: o.locales.length > 0,
        locales: o.locales.map((d) => ({ ...d, stale: true })),
      };
    });
  },
  "optimizer.localize": (ctx, a) => localize(ctx, a.projectId, { locales: a.locales, remaining: a.remaining, scope: a.scope }),
  "optimizer.locale.set": (ctx, a) =>
    setOptimizer(ctx, a.projectId, (o) => ({
      ...o,
      locales: o.locales.map((d) => (d.locale === a.locale ? { ...d, listing: { ...d.listing, ...a.fields }, status: "edited" } : d)),
    })),
  "optimizer.locale.pick": (ctx, a) =>
    setOptimizer(ctx, a.projectId, (o, p) => ({
      ...o,
      locales: o.locales.map((d) => {
        if (d.locale !== a.locale) return d;
        const candidates = d.candidates.map((g) =>
          g.keyword === a.keyword ? { ...g, options: g.options.map((c) => ({ ...c, picked: c.phrase === a.phrase })) } : g,
        );
        return { ...d, candidates, listing: composeLocale(p, o, { ...d, candidates }), status: "ready", stale: false };
      }),
    })),
  "optimizer.clear": (ctx, a) => setOptimizer(ctx, a.projectId, (o, p) => ({ ...freshOptimizer(p), current: o.current })),
  "optimizer.publish": (ctx, a) => {
    const state = ctx.get();
    const project = findProject(state, a.projectId);
    const console = state.consoles.find((c) => c.store === project.store && c.status !== "error");
    if (!console) {
      fail("console_error", `Connect ${project.store === "apple" ? "App Store Connect" : "Google Play Console"} to publish.`, "connect_console");
    }
    const o = optimizerOf(state, project);
    const chosen = o.options.find((x) => x.id === o.chosenOptionId) ?? fail("invalid_input", "Choose an option before publishing.");
    ctx.startJob({
      kind: "publish",
      projectId: project.id,
      label: `Publish listing \u00b7 ${project.name}`,
      units: 1 + o.locales.length,
      onDone: (c) => {
        const listing = {
          ...chosen.listing,
          ...(o.copy.publishDescription && o.copy.description !== null ? { description: o.copy.description } : {}),
          ...(o.copy.publishPromotionalText && o.copy.promotionalText !== null ? { promotionalText: o.copy.promotionalText } : {}),
        };
        c.set((s) => replaceProject(s, { ...findProject(s, project.id), listing }));
        setOptimizer(c, project.id, (x) => ({ ...x, current: listing, lastPublishedAt: nowIso(), lastPublishedVersion: a.versionString ?? null }));
      },
    });
  },
  "optimizer.copy.set": (ctx, a) => {
    for (const [field, text] of [["description", a.description], ["promotional_text", a.promotionalText]] as const) {
      const chars = [...(text ?? "")].length;
      if (chars > LIMITS[field]) fail("invalid_input", `the ${field.replace("_", " ")} is ${chars} characters (max ${LIMITS[field]})`);
    }
    setOptimizer(ctx, a.projectId, (o) => ({
      ...o,
      copy: {
        ...o.copy,
        ...(a.description !== undefined ? { description: a.description } : {}),
        ...(a.promotionalText !== undefined ? { promotionalText: a.promotionalText } : {}),
        ...(a.publishDescription !== undefined ? { publishDescription: a.publishDescription } : {}),
        ...(a.publishPromotionalText !== undefined ? { publishPromotionalText: a.publishPromotionalText } : {}),
        ...(a.targetPhrases !== undefined ? { targetPhrases: a.targetPhrases } : {}),
      },
    }));
  },
  "optimizer.copy.rewrite": (ctx, a) => {
    const state = ctx.get();
    aiGate(state);
    const project = findProject(state, a.projectId);
    const own = copyFieldsOf(project.store);
    const fields = a.fields?.length ? a.fields : own;
    const missing = fields.find((f) => !own.includes(f));
    if (missing) fail("invalid_input", `${project.store === "apple" ? "App Store" : "Google Play"} listings have no ${missing.replace("_", " ")}.`);
    ctx.startJob({
      kind: "optimizer",
      projectId: project.id,
      label: `Rewrite copy \u00b7 ${project.name}`,
      units: 3 * fields.length,
      onDone: (c) =>
        setOptimizer(c, project.id, (o, p, s) => {
          const live = readOptimizer(s, p.id).copy.currentAnalysis.find((x) => x.field === "description");
          const phrases = live?.phrases.map((x) => x.phrase) ?? [];
          const copy = { ...o.copy, rationale: rewriteRationale(a.directions) };
          for (const f of fields) {
            const text = rewrittenText(f, p, phrases, a.directions);
            if (f === "description") Object.assign(copy, { description: text, publishDescription: true });
            else Object.assign(copy, { promotionalText: text, publishPromotionalText: true });
          }
          return { ...o, copy };
        }),
    });
  },
});
