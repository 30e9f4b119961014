import { normaliseLabel } from "../../format/text";
import type { Ctx } from "../context";
import { fail } from "../errors";
import { localisedPhrases } from "../sim/localise";
import { suggestedPhrases } from "../sim/proposals";
import type { DemoKeyword, DemoState } from "../state";
import { startCheck } from "./checkJob";
import { findKeyword, findProject, replaceKeyword } from "./lookup";
import { ideaJob, makeKeywords } from "./newKeywords";
import { family, type ActionOf } from "./types";

const MAX_LABEL = 100;

const checkLabel = (label: string) => `Check "${label}"`;

function add(ctx: Ctx, a: ActionOf<"keyword.add">): void {
  const state = ctx.get();
  const project = findProject(state, a.projectId);
  const label = normaliseLabel(a.label);
  if (!label) fail("invalid_input", "Type a phrase first.");
  if (label.length > MAX_LABEL) fail("invalid_input", "Keep phrases under 100 characters.");
  if (state.keywords.some((k) => k.projectId === project.id && k.label === label)) {
    fail("conflict", `"${label}" is already tracked.`);
  }
  const [keyword] = makeKeywords(project, [{ label, section: a.section, source: "manual", localize: a.localize }]);
  ctx.set((s) => ({ ...s, keywords: [...s.keywords, keyword] }));
  startCheck(ctx, project.id, undefined, checkLabel(label));
}

function update(ctx: Ctx, a: ActionOf<"keyword.update">): void {
  const state = ctx.get();
  const keyword = findKeyword(state, a.id);
  const label = a.label.trim().toLowerCase();
  if (!label) fail("invalid_input", "A phrase can't be empty.");
  const project = findProject(state, keyword.projectId);
  const changed: DemoKeyword = {
    ...keyword,
    label,
    phrases: localisedPhrases(project.store, label, project.markets),
    overrides: {},
    checked: [],
  };
  ctx.set((s) => replaceKeyword(s, changed));
  startCheck(ctx, project.id, undefined, checkLabel(label));
}

function localize(ctx: Ctx, a: ActionOf<"keyword.localize">): void {
  const state = ctx.get();
  const keyword = findKeyword(state, a.id);
  const project = findProject(state, keyword.projectId);
  const markets = a.markets && a.markets.length > 0 ? a.markets : project.markets;
  const phrases = { ...keyword.phrases, ...localisedPhrases(project.store, keyword.label, markets) };
  ctx.set((s) => replaceKeyword(s, { ...keyword, phrases, checked: [] }));
  startCheck(ctx, project.id, markets, "Check localized phrases");
}

function suggest(ctx: Ctx, a: ActionOf<"keywords.suggest">): void {
  const project = findProject(ctx.get(), a.projectId);
  const count = Math.min(25, Math.max(1, a.count ?? 5));
  const visible = (state: DemoState) =>
    state.keywords.filter((k) => k.projectId === project.id && k.section !== "hidden").map((k) => k.label);
  ideaJob(
    ctx,
    { kind: "suggest", projectId: project.id, label: `Suggest keywords · ${project.name}`, units: 4, checkPrefix: "Check suggestions" },
    (state) => suggestedPhrases(visible(state), count, a.hint),
  );
}

function setTerm(ctx: Ctx, a: ActionOf<"term.set">): void {
  const keyword = findKeyword(ctx.get(), a.keywordId);
  const phrase = a.phrase.trim();
  const { [a.market]: _dropped, ...others } = keyword.overrides;
  const overrides = phrase ? { ...others, [a.market]: phrase } : others;
  ctx.set((s) => replaceKeyword(s, { ...keyword, overrides, checked: keyword.checked.filter((m) => m !== a.market) }));
  startCheck(ctx, keyword.projectId, [a.market], "Check phrase");
}

function fetchPopularity(ctx: Ctx, a: ActionOf<"popularity.fetch">): void {
  const state = ctx.get();
  const project = findProject(state, a.projectId);
  const source = state.popularity.find((p) => p.connected && (p.store === project.store || p.store === null));
  if (!source) fail("popularity_error", "Connect a popularity source in Settings › Popularity first.");
  ctx.startJob({ kind: "popularity", projectId: project.id, label: `Fetch popularity · ${project.name}`, units: 5 });
}

export const keywordActions = family({
  "keyword.add": add,
  "keyword.update": update,
  "keyword.hide": (ctx, a) => {
    const keyword = findKeyword(ctx.get(), a.id);
    const section = a.hidden ? "hidden" : keyword.source === "console" ? "listing" : "idea";
    ctx.set((s) => replaceKeyword(s, { ...keyword, section }));
  },
  "keyword.remove": (ctx, a) => {
    findKeyword(ctx.get(), a.id);
    ctx.set((s) => ({ ...s, keywords: s.keywords.filter((k) => k.id !== a.id) }));
  },
  "keyword.localize": localize,
  "keywords.suggest": suggest,
  "term.set": setTerm,
  "check.run": (ctx, a) => startCheck(ctx, a.projectId, a.markets),
  "popularity.fetch": fetchPopularity,
});
