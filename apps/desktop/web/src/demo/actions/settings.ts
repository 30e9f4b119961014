import type { Ctx } from "../context";
import { fail, unknownVariant } from "../errors";
import { family, type ActionOf } from "./types";

const UPDATE_STEPS: [number, "downloading" | "ready", number][] = [
  [400, "downloading", 20],
  [800, "downloading", 55],
  [1200, "downloading", 85],
  [1600, "ready", 100],
];

function saveSettings(ctx: Ctx, a: ActionOf<"settings.save">): void {
  ctx.set((s) => ({
    ...s,
    settings: { ...s.settings, ...a.settings, alerts: { ...s.settings.alerts, ...a.settings.alerts } },
  }));
}

const SLACK_FORM = "https://hooks.slack.com/services/\u2026";
const SLACK_WEBHOOK = /^https:\/\/hooks\.slack\.com\/services\/[A-Za-z0-9_\-/]+$/;

// As the engine keeps them: the webhook itself never shows again, only
// its host and last four characters.
function saveChannels(ctx: Ctx, a: ActionOf<"alerts.channels.save">): void {
  const stored = ctx.get().alertChannels;
  if (a.email && !stored.emailTo) fail("invalid_input", "There is no email address to send alerts to.");
  const webhook = a.slackWebhook?.trim();
  if (webhook && !SLACK_WEBHOOK.test(webhook)) fail("invalid_input", `That isn't a Slack incoming-webhook URL (${SLACK_FORM}).`);
  const slack =
    webhook === undefined
      ? { slack: stored.slack, slackHint: stored.slackHint }
      : webhook
        ? { slack: true, slackHint: `hooks.slack.com/\u2026${webhook.slice(-4)}` }
        : { slack: false, slackHint: null };
  ctx.set((s) => ({ ...s, alertChannels: { ...stored, ...slack, email: a.email, digest: a.digest, lastDeliveryError: null } }));
}

function testChannel(ctx: Ctx, a: ActionOf<"alerts.channels.test">): void {
  const stored = ctx.get().alertChannels;
  if (a.channel === "slack" && !stored.slack) fail("invalid_input", "Add a Slack webhook first.");
  if (a.channel === "email" && !stored.email) fail("invalid_input", "Turn on email alerts first.");
}

function setMcp(ctx: Ctx, client: string, installed: boolean): void {
  const found = ctx.get().mcp.find((c) => c.id === client) ?? unknownVariant("client", client);
  if (installed && !found.detected) fail("not_found", `${found.name} isn't installed on this computer.`);
  ctx.set((s) => ({ ...s, mcp: s.mcp.map((c) => (c.id === client ? { ...c, installed, stale: false } : c)) }));
}

function install(ctx: Ctx): void {
  for (const [ms, state, progress] of UPDATE_STEPS) {
    ctx.later(ms, () => {
      ctx.set((s) => ({ ...s, update: { ...s.update, state, progress } }));
      ctx.emit("updates://changed", ctx.get().update);
    });
  }
}

export const settingsActions = family({
  "settings.save": saveSettings,
  "alerts.read": (ctx, a) =>
    ctx.set((s) => ({ ...s, alerts: s.alerts.map((x) => (!a.ids || a.ids.includes(x.id) ? { ...x, read: true } : x)) })),
  "alerts.clear": (ctx) => ctx.set((s) => ({ ...s, alerts: [] })),
  "alerts.channels.save": saveChannels,
  "alerts.channels.test": testChannel,
  "mcp.install": (ctx, a) => setMcp(ctx, a.client, true),
  "mcp.uninstall": (ctx, a) => setMcp(ctx, a.client, false),
  "updates.check": (ctx) => ctx.emit("updates://changed", ctx.get().update),
  "updates.install": install,
  "feedback.send": (_ctx, a) => {
    if (a.message.trim().length < 5) fail("invalid_input", "Add a few words so we can act on it.");
  },
});

// Exports are built by the page from export_data; the actions only record.
export const exportActions = family({
  "optimizer.export": () => undefined,
  "export.board": () => undefined,
  "export.history": () => undefined,
});
