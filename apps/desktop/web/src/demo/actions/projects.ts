import type { Store } from "../../api/types";
import type { Ctx } from "../context";
import { fail, failsOffline } from "../errors";
import { newId } from "../ids";
import { sampleConsoleApps } from "../sample/projects";
import { brainstormPhrases, newAppPhrases } from "../sim/proposals";
import { localisedPhrases } from "../sim/localise";
import type { DemoProject, DemoState } from "../state";
import { linkCountry, readAppId } from "../storeLink";
import { startCheck } from "./checkJob";
import { findProject, replaceProject } from "./lookup";
import { ideaJob, makeKeywords } from "./newKeywords";
import { family, type ActionOf } from "./types";

const MAX_BRIEF = 4000;

const connected = (state: DemoState, store: Store) => state.consoles.some((a) => a.store === store);

function appCard(ctx: Ctx, store: Store, appId: string) {
  const cached = ctx.memory.lookup.get(`${store}:${appId}`);
  if (cached) return cached;
  const own = connected(ctx.get(), store) ? sampleConsoleApps[store].find((a) => a.id === appId) : undefined;
  if (own) return { name: own.name, developer: null, ratingCount: own.released ? 1200 : 0, subtitle: null };
  // Offline the store can't name the app: the engine keeps its id as the name.
  if (ctx.memory.offline) return { name: appId, developer: null, ratingCount: 0, subtitle: null };
  return { name: `App ${appId}`, developer: null, ratingCount: 1200, subtitle: null };
}

function emptyListing(title: string, subtitle: string | null) {
  return { locale: "en-US", title, subtitle, keywords: null, shortDescription: null, description: null, promotionalText: null };
}

function addProject(ctx: Ctx, a: ActionOf<"project.add">): void {
  const state = ctx.get();
  const appId = readAppId(a.store, a.appIdOrUrl);
  if (state.projects.some((p) => p.store === a.store && p.appId === appId && p.kind === a.kind)) {
    fail("conflict", "That app is already in your list.");
  }
  const card = appCard(ctx, a.store, appId);
  const country = linkCountry(a.store, a.appIdOrUrl);
  const chosen = a.markets ?? state.settings.defaultMarkets[a.store] ?? [];
  const markets = country && !chosen.includes(country) ? [country, ...chosen] : [...chosen];
  const project: DemoProject = {
    id: newId("p"),
    store: a.store,
    kind: a.kind,
    name: card.name,
    appId,
    iconUrl: null,
    developer: card.developer,
    folderId: a.folderId ?? null,
    order: state.projects.length,
    markets,
    mainMarket: country ?? markets[0] ?? "us",
    brief: a.brief?.trim() ?? "",
    autoCheck: "inherit",
    checkedAt: null,
    ratingCount: card.ratingCount,
    // Offline no listing was read: the engine stores none.
    listing: ctx.memory.offline ? emptyListing("", null) : emptyListing(card.name, card.subtitle),
    epoch: 0,
  };
  const keywords = makeKeywords(
    project,
    newAppPhrases(project.name, project.store).map((label, i) =>
      i < 3 ? { label, section: "listing", source: "console" } : { label, section: "idea", source: "ai" },
    ),
  );
  ctx.set((s) => ({ ...s, projects: [...s.projects, project], keywords: [...s.keywords, ...keywords] }));
  // Offline the app's set-up fails, as the engine's does, and nothing is checked.
  if (ctx.memory.offline) startResync(ctx, project.id);
  else startCheck(ctx, project.id, undefined, "First check");
}

function addAll(ctx: Ctx, a: ActionOf<"project.addAll">): void {
  const state = ctx.get();
  const untracked = sampleConsoleApps[a.store].filter(
    (app) => !state.projects.some((p) => p.store === a.store && p.appId === app.id),
  );
  if (untracked.length === 0) fail("conflict", "Every app from your developer account is already tracked.");
  for (const app of untracked) ctx.dispatch({ type: "project.add", store: a.store, appIdOrUrl: app.id, kind: "mine" });
}

function brainstorm(ctx: Ctx, a: ActionOf<"project.brainstorm">): void {
  const brief = a.brief.trim();
  if (brief.length < 8) {
    fail("invalid_input", "Describe the niche in a sentence or two so ideas have something to work from.");
  }
  const state = ctx.get();
  const markets = a.markets ?? state.settings.defaultMarkets[a.store] ?? [];
  const project: DemoProject = {
    id: newId("p"),
    store: a.store,
    kind: "brainstorm",
    name: brief.slice(0, 40),
    appId: null,
    iconUrl: null,
    developer: null,
    folderId: null,
    order: state.projects.length,
    markets: [...markets],
    mainMarket: markets[0] ?? "us",
    brief,
    autoCheck: "inherit",
    checkedAt: null,
    ratingCount: 0,
    listing: emptyListing("", null),
    epoch: 0,
  };
  ctx.set((s) => ({ ...s, projects: [...s.projects, project] }));
  ideaJob(ctx, { kind: "brainstorm", projectId: project.id, label: `Niche ideas · ${project.name}`, units: 6 }, () =>
    brainstormPhrases(brief),
  );
}

function update(ctx: Ctx, a: ActionOf<"project.update">): void {
  const project = findProject(ctx.get(), a.id);
  if (a.brief !== undefined && a.brief.length > MAX_BRIEF) fail("invalid_input", "Keep the brief under 4,000 characters.");
  const changes = Object.fromEntries(
    Object.entries({ name: a.name, brief: a.brief, autoCheck: a.autoCheck }).filter(([, v]) => v !== undefined),
  );
  ctx.set((s) => replaceProject(s, { ...project, ...changes }));
}

function setMarkets(ctx: Ctx, a: ActionOf<"project.markets">): void {
  const project = findProject(ctx.get(), a.id);
  if (a.markets.length === 0) fail("invalid_input", "Keep at least one market.");
  const added = a.markets.filter((m) => !project.markets.includes(m));
  const mainMarket = a.markets.includes(project.mainMarket) ? project.mainMarket : a.markets[0];
  ctx.set((s) => ({
    ...replaceProject(s, { ...project, markets: [...a.markets], mainMarket }),
    keywords: s.keywords.map((k) =>
      k.projectId === project.id
        ? { ...k, phrases: { ...localisedPhrases(project.store, k.label, added), ...k.phrases } }
        : k,
    ),
  }));
  if (added.length > 0) startCheck(ctx, project.id, added, "Check new markets");
}

function move(ctx: Ctx, a: ActionOf<"project.move">): void {
  const state = ctx.get();
  const project = state.projects.find((p) => p.id === a.id) ?? fail("not_found", "That app no longer exists.");
  const moved = { ...project, folderId: a.folderId };
  const others = state.projects.filter((p) => p.id !== a.id).sort((x, y) => x.order - y.order);
  let at = a.beforeId ? others.findIndex((p) => p.id === a.beforeId) : -1;
  if (at < 0) {
    const sameGroup = others.map((p, i) => (p.store === moved.store && (p.folderId ?? null) === (moved.folderId ?? null) ? i : -1));
    const last = Math.max(...sameGroup, -1);
    at = last >= 0 ? last + 1 : others.length;
  }
  others.splice(at, 0, moved);
  const order = new Map(others.map((p, i) => [p.id, i]));
  ctx.set((s) => ({ ...s, projects: s.projects.map((p) => ({ ...(p.id === a.id ? moved : p), order: order.get(p.id)! })) }));
}

function remove(ctx: Ctx, a: ActionOf<"project.remove">): void {
  findProject(ctx.get(), a.id);
  ctx.set((s) => ({
    ...s,
    projects: s.projects.filter((p) => p.id !== a.id),
    keywords: s.keywords.filter((k) => k.projectId !== a.id),
  }));
}

function startResync(ctx: Ctx, projectId: string): void {
  const project = findProject(ctx.get(), projectId);
  ctx.startJob({
    kind: "resync",
    projectId,
    label: "Refresh listing",
    units: 3,
    ...failsOffline(ctx.memory, project.store),
  });
}

function resync(ctx: Ctx, a: ActionOf<"project.resync">): void {
  startResync(ctx, a.id);
}

export const projectActions = family({
  "project.add": addProject,
  "project.addAll": addAll,
  "project.brainstorm": brainstorm,
  "project.update": update,
  "project.markets": setMarkets,
  "project.move": move,
  "project.remove": remove,
  "project.resync": resync,
});

export const folderActions = family({
  "folder.create": (ctx, a) => {
    const name = a.name.trim();
    if (!name) fail("invalid_input", "Name the folder.");
    ctx.set((s) => ({ ...s, folders: [...s.folders, { id: newId("f"), name, order: s.folders.length }] }));
  },
  "folder.rename": (ctx, a) => {
    const name = a.name.trim();
    ctx.set((s) => ({ ...s, folders: s.folders.map((f) => (f.id === a.id && name ? { ...f, name } : f)) }));
  },
  "folder.remove": (ctx, a) =>
    ctx.set((s) => ({
      ...s,
      folders: s.folders.filter((f) => f.id !== a.id),
      projects: s.projects.map((p) => (p.folderId === a.id ? { ...p, folderId: null } : p)),
    })),
});
