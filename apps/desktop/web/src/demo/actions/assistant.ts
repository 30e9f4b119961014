import type { Action, AssistantChange, AssistantMessage, AssistantScope, AssistantThread, Store } from "../../api/types";
import type { Ctx } from "../context";
import { nowIso } from "../context";
import { fail, toApiError } from "../errors";
import { newId } from "../ids";
import { estimateOf } from "../sim/estimate";
import type { DemoProject, DemoState, Proposal } from "../state";
import { findProject } from "./lookup";
import { family } from "./types";

const REPLY_MS = 700;

const TOPICS: [string, string[]][] = [
  ["sleep", ["sleep music", "deep sleep", "thunderstorm sounds", "pink noise", "sleep timer", "lullaby"]],
  ["budget", ["budget tracker", "money tracker", "zero based budget", "paycheck planner", "family budget"]],
  ["hiking", ["hiking trails", "mountain maps", "trail map offline", "hike tracker", "outdoor gps"]],
  ["recipe", ["recipe organizer", "weekly meal plan", "cookbook app", "shopping list", "recipe saver"]],
  ["habit", ["routine tracker", "adhd timer", "daily habits", "habit builder", "visual timer"]],
];

const MARKET_IDEAS: Record<Store, string[]> = {
  apple: ["gb", "ca", "au", "de", "fr", "jp"],
  google: ["in", "br", "gb", "de", "mx", "id"],
};

type Reply = { text: string; keywords?: string[]; proposals?: { label: string; actions: Action[] }[] };

const threadKey = (projectId: string, scope: AssistantScope) => `${projectId}:${scope}`;
const quoted = (texts: string[]) => texts.map((t) => `\u201c${t}\u201d`);

// The project's visible labels, weakest estimated demand in its main market first.
function byDemand(state: DemoState, project: DemoProject) {
  return state.keywords
    .filter((k) => k.projectId === project.id && k.section !== "hidden")
    .map((k) => ({ keyword: k, volume: estimateOf(project.store, k.label, project.mainMarket).volume }))
    .sort((a, b) => (a.volume ?? 0) - (b.volume ?? 0))
    .map((x) => x.keyword);
}

function topicOf(project: DemoProject, rest: string): string[] {
  const haystack = `${project.brief} ${project.name} ${rest}`.toLowerCase();
  return (TOPICS.find(([word]) => haystack.includes(word)) ?? TOPICS[TOPICS.length - 1])[1];
}

// The demo's answer to a message, by the command word it starts with.
function replyTo(state: DemoState, project: DemoProject, scope: AssistantScope, text: string): Reply {
  const [word, ...restWords] = text.trim().split(" ");
  const rest = restWords.join(" ").trim();
  const weakest = byDemand(state, project);
  const strongest = [...weakest].reverse();
  const tracked = new Set(weakest.map((k) => k.label.toLowerCase()));
  const main = project.mainMarket.toUpperCase();
  switch (word) {
    case "/ideas": {
      const phrases = topicOf(project, rest).filter((p) => !tracked.has(p));
      return {
        text: `Here are ${phrases.length} phrases close to ${rest || "your brief"} that you don't track yet. Add the ones that fit; I'll localize them on add.`,
        keywords: phrases,
      };
    }
    case "/check":
      return {
        text: "Rival apps in your top-10 lists also rank for these. You don't track them yet.",
        keywords: topicOf(project, rest).slice(2).filter((p) => !tracked.has(p)),
      };
    case "/clean": {
      if (weakest.length < 3) return { text: "Your board is lean already; nothing stands out to hide." };
      return {
        text: `These three have the weakest demand in ${main}. Hiding keeps them out of scoring without losing history; removing deletes the phrase and its history.`,
        proposals: [
          {
            label: `Hide ${weakest[1].label}, ${weakest[2].label}`,
            actions: [weakest[1], weakest[2]].map((k) => ({ type: "keyword.hide", id: k.id, hidden: true })),
          },
          { label: `Remove ${weakest[0].label}`, actions: [{ type: "keyword.remove", id: weakest[0].id }] },
        ],
      };
    }
    case "/countries": {
      const codes = MARKET_IDEAS[project.store].filter((c) => !project.markets.includes(c)).slice(0, 3);
      if (codes.length === 0) return { text: "You already track every market I'd suggest." };
      return {
        text: `Try ${codes.map((c) => c.toUpperCase()).join(", ")} next: moderate competition and your main phrases translate cleanly.`,
        proposals: [{ label: `Add markets ${codes.join(", ")}`, actions: [{ type: "project.markets", id: project.id, markets: [...project.markets, ...codes] }] }],
      };
    }
    case "/best": {
      if (strongest.length === 0) return { text: "Add a few keywords first; then I can tell you which ones deserve the effort." };
      const labels = strongest.slice(0, 3).map((k) => k.label);
      return {
        text: `Put your effort into ${quoted(labels).join(", ")}: the best mix of demand and beatable competition in ${main}. Keep them in the name, subtitle or keyword field.`,
        keywords: labels,
      };
    }
    case "/similar": {
      const phrase = rest || strongest[0]?.label;
      if (!phrase) return { text: "Tell me which phrase, for example /similar white noise." };
      const forms = [phrase.endsWith("s") ? phrase.slice(0, -1) : `${phrase}s`, `${phrase} app`, `free ${phrase}`, `best ${phrase}`, `${phrase} for kids`]
        .filter((f) => f !== phrase && !tracked.has(f.toLowerCase()))
        .slice(0, 3);
      if (forms.length === 0) return { text: `I couldn't find untracked variants of \u201c${phrase}\u201d.` };
      return {
        text: `People also search these forms of \u201c${phrase}\u201d. Apply to track them as ideas; they'll be translated for every market.`,
        proposals: forms.map((f) => ({
          label: `Track \u201c${f}\u201d`,
          actions: [{ type: "keyword.add", projectId: project.id, label: f, localize: true, section: "idea" }],
        })),
      };
    }
    case "/new":
      return {
        text: "A fresh rank check will show where these phrases stand today. Apply it to queue the check, then follow it in Jobs.",
        proposals: [{ label: "Run a rank check", actions: [{ type: "check.run", projectId: project.id }] }],
      };
    default: {
      if (scope === "optimizer")
        return { text: "I looked at your chosen listing. The name carries most of the reach; keep your highest-demand phrase there and move brand words to the end." };
      const two = quoted(strongest.slice(0, 2).map((k) => k.label).reverse());
      return { text: `You track ${weakest.length} phrases. The strongest opportunities right now are ${two.join(" and ")}. Type / to see what else I can do.` };
    }
  }
}

function message(role: "user" | "assistant", text: string, pending = false): AssistantMessage {
  return { id: newId("msg"), at: nowIso(), role, text, keywords: [], changes: [], pending };
}

function updateThread(ctx: Ctx, key: string, change: (thread: AssistantThread) => AssistantThread) {
  ctx.set((s) => {
    const [projectId, scope] = key.split(":");
    const thread = s.threads[key] ?? { projectId, scope: scope as AssistantScope, messages: [] };
    return { ...s, threads: { ...s.threads, [key]: change(thread) } };
  });
}

type Outcome = Pick<AssistantChange, "status" | "applied" | "reason">;

// Runs a proposal's actions one by one; applied when it has some and none
// failed, else failed with the first failure's message, as the engine does.
function carryOut(ctx: Ctx, proposal: Proposal): Outcome {
  if (proposal.actions.length === 0) return { status: "failed", applied: false, reason: "none of its keywords is tracked any more" };
  let reason: string | undefined;
  for (const action of proposal.actions) {
    try {
      ctx.dispatch(action as Action);
    } catch (failure) {
      reason ??= toApiError(failure).message;
    }
  }
  return reason === undefined ? { status: "applied", applied: true } : { status: "failed", applied: false, reason };
}

// As the engine answers an AI action without a usable provider.
export function requireAi(ctx: Ctx): void {
  if (!ctx.get().ai.some((p) => p.ready)) fail("ai_not_configured", "No AI provider is set up. Choose one in Settings › AI.", "setup_ai");
}

function ask(ctx: Ctx, a: Extract<Action, { type: "assistant.ask" }>): void {
  const text = a.text.trim();
  requireAi(ctx);
  if (text === "") fail("invalid_input", "type a message first");
  const project = findProject(ctx.get(), a.projectId);
  const key = threadKey(project.id, a.scope);
  const waiting = message("assistant", "", true);
  updateThread(ctx, key, (t) => ({ ...t, messages: [...t.messages, message("user", text), waiting] }));
  ctx.later(REPLY_MS, () => {
    const state = ctx.get();
    if (!state.threads[key]?.messages.some((m) => m.id === waiting.id)) return;
    const reply = replyTo(state, project, a.scope, text);
    const proposals: Proposal[] = (reply.proposals ?? []).map((p, i) => ({ id: `c${i}`, label: p.label, actions: p.actions }));
    const autoRun = state.settings.assistantAutoRunChecks;
    const changes = proposals.map((p) => {
      if (autoRun && p.actions.every((x) => (x as Action).type === "check.run")) {
        return { id: p.id, label: p.label, ...carryOut(ctx, p) };
      }
      return { id: p.id, label: p.label, applied: false, status: "proposed" as const };
    });
    const answered: AssistantMessage = { ...waiting, text: reply.text, keywords: reply.keywords ?? [], changes, pending: false };
    ctx.set((s) => ({ ...s, proposals: { ...s.proposals, [waiting.id]: proposals } }));
    updateThread(ctx, key, (t) => ({ ...t, messages: t.messages.map((m) => (m.id === waiting.id ? answered : m)) }));
    ctx.changed([project.id]);
  });
}

// The message in any thread of the project, with its thread's key.
function findMessage(state: DemoState, projectId: string, messageId: string): [string, AssistantMessage] {
  for (const [key, thread] of Object.entries(state.threads)) {
    if (thread.projectId !== projectId) continue;
    const found = thread.messages.find((m) => m.id === messageId);
    if (found) return [key, found];
  }
  return fail("not_found", `message ${messageId} not found`);
}

function decide(ctx: Ctx, a: Extract<Action, { type: "assistant.apply" | "assistant.dismiss" }>, apply: boolean): void {
  const [key, found] = findMessage(ctx.get(), a.projectId, a.messageId);
  if (found.role !== "assistant") fail("invalid_input", "only assistant messages have changes");
  for (const id of a.actionIds ?? []) {
    if (!found.changes.some((c) => c.id === id)) fail("not_found", `change ${id} not found`);
  }
  const meant = new Set(a.actionIds ?? found.changes.map((c) => c.id));
  const proposals = ctx.get().proposals[found.id] ?? [];
  const changes = found.changes.map((c) => {
    if (!meant.has(c.id) || c.status !== "proposed") return c;
    if (!apply) return { ...c, status: "dismissed" as const, applied: false };
    const proposal = proposals.find((p) => p.id === c.id);
    return { ...c, ...(proposal ? carryOut(ctx, proposal) : { status: "failed" as const, applied: false }) };
  });
  updateThread(ctx, key, (t) => ({ ...t, messages: t.messages.map((m) => (m.id === found.id ? { ...m, changes } : m)) }));
}

export const assistantActions = family({
  "assistant.ask": ask,
  "assistant.apply": (ctx, a) => decide(ctx, a, true),
  "assistant.dismiss": (ctx, a) => decide(ctx, a, false),
  "assistant.clear": (ctx, a) => {
    findProject(ctx.get(), a.projectId);
    ctx.set((s) => {
      const threads = Object.fromEntries(Object.entries(s.threads).filter(([, t]) => t.projectId !== a.projectId));
      const kept = new Set(Object.values(threads).flatMap((t) => t.messages.map((m) => m.id)));
      const proposals = Object.fromEntries(Object.entries(s.proposals).filter(([id]) => kept.has(id)));
      return { ...s, threads, proposals };
    });
  },
});
