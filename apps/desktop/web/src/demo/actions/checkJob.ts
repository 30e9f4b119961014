import { alertKind, alertKinds } from "../../alerts/alertKind";
import type { RankAlert, RankAlertEvent } from "../../api/types";
import type { Ctx } from "../context";
import { failsOffline } from "../errors";
import { newId } from "../ids";
import { phraseIn } from "../sim/ranks";
import type { DemoProject, DemoState } from "../state";
import { findProject } from "./lookup";

const SIMULATED_MOVE = { from: 12, to: 7 };

const rankWord = (rank: number | null) => (rank === null ? "unranked" : `#${rank}`);

// An own app with a listing keyword gets one rank alert after its first
// check: the simulated move happens once, so later checks raise nothing.
function raiseAlert(ctx: Ctx, project: DemoProject): void {
  const state = ctx.get();
  const keyword = state.keywords.find((k) => k.projectId === project.id && k.section === "listing");
  if (!state.settings.alerts.enabled || project.kind !== "mine" || !keyword) return;
  const { from, to } = SIMULATED_MOVE;
  const market = project.mainMarket;
  const raised = state.alerts.some((a) => a.projectId === project.id && a.keyword === keyword.label && a.market === market && a.from === from && a.to === to);
  if (raised) return;
  const at = new Date().toISOString();
  const alert: RankAlert = { id: newId("al"), projectId: project.id, keyword: keyword.label, market, from, to, at, read: false };
  const kind = alertKind(from, to);
  const phrase = phraseIn(keyword, market);
  const event: RankAlertEvent = {
    projectId: project.id,
    keyword: keyword.label,
    market,
    from,
    to,
    alertId: alert.id,
    projectName: project.name,
    phrase,
    kind,
    title: `${project.name} · ${phrase}`,
    body: `${alertKinds[kind].text}: ${rankWord(from)} → ${rankWord(to)} in ${market.toUpperCase()}`,
    osNotification: state.settings.alerts.osNotifications,
    at,
  };
  ctx.set((s) => ({ ...s, alerts: [alert, ...s.alerts] }));
  ctx.emit("alerts://rank", event);
}

function completeCheck(ctx: Ctx, projectId: string, markets: string[]): void {
  const state = ctx.get();
  const project = state.projects.find((p) => p.id === projectId);
  if (!project) return;
  const checkedAt = new Date().toISOString();
  ctx.set(
    (s): DemoState => ({
      ...s,
      projects: s.projects.map((p) => (p.id === projectId ? { ...p, checkedAt, epoch: p.epoch + 1 } : p)),
      keywords: s.keywords.map((k) =>
        k.projectId === projectId ? { ...k, checked: [...new Set([...k.checked, ...markets])] } : k,
      ),
    }),
  );
  raiseAlert(ctx, project);
}

// Queues a simulated rank check of a project over some or all markets.
export function startCheck(ctx: Ctx, projectId: string, markets?: string[], prefix = "Rank check"): void {
  const state = ctx.get();
  const project = findProject(state, projectId);
  const over = markets && markets.length > 0 ? markets : project.markets;
  const visible = state.keywords.filter((k) => k.projectId === projectId && k.section !== "hidden").length;
  ctx.startJob({
    kind: "check",
    projectId,
    label: `${prefix} · ${project.name}`,
    units: Math.min(24, Math.max(4, Math.ceil((visible * over.length) / 8))),
    onDone: (done) => completeCheck(done, projectId, over),
    ...failsOffline(ctx.memory, project.store),
  });
}
