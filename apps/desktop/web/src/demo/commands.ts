import { isAllowedLink } from "../api/links";
import { isTerminalStep } from "../api/pageTypes";
import type { ExportFormat, ImportFormat, Store } from "../api/types";
import { boardOf, termOf } from "./sim/board";
import { checkEstimateOf } from "./sim/checkEstimate";
import { localizeEstimateOf } from "./sim/localizeEstimate";
import { exportOf, type ExportWhat } from "./sim/exports";
import { baseName, previewImport, SAMPLE_FILE } from "./sim/imports";
import { searchStore } from "./sim/search";
import type { Ctx } from "./context";
import { syncOff } from "./context";
import { fail, unknownVariant } from "./errors";
import { creativeOf } from "./actions/creative";
import { findProject } from "./actions/lookup";
import { readOptimizer } from "./studio/actions";
import { marketTable } from "./sample/markets";
import { sampleConsoleApps } from "./sample/projects";
import { projectSummary } from "./summary";

export const DATA_DIR = "/Users/demo/Library/Application Support/app.vantorium";
const KEY_PATH = "/Users/demo/Downloads/AuthKey_DEMO123456.p8";
const SAMPLE_KEY = [
  "-----BEGIN PRIVATE KEY-----",
  "MIGTAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBHkwdwIBAQQgDEMOdemoDEMOdemo",
  "-----END PRIVATE KEY-----",
].join("\n");
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

type Args = Record<string, unknown>;
export type Command = (ctx: Ctx, args: Args) => unknown;

const text = (value: unknown) => (typeof value === "string" ? value : "");

function runAiSetup(ctx: Ctx, args: Args): null {
  if (!isTerminalStep(args.step)) unknownVariant("step", args.step);
  const provider = ctx.get().ai.find((p) => p.id === args.provider) ?? unknownVariant("provider", args.provider);
  const step = provider.steps.find((s) => s.id === args.step);
  if (!step?.command) fail("invalid_input", "this step has no command for this provider");
  ctx.later(900, () => {
    ctx.set((s) => ({
      ...s,
      ai: s.ai.map((p) => {
        if (p.id !== provider.id) return p;
        const steps = p.steps.map((x) => (x.id === step.id ? { ...x, done: true } : x));
        return { ...p, steps, installed: steps.find((x) => x.id === "install")?.done ?? p.installed };
      }),
    }));
    ctx.changed(null);
  });
  return null;
}

function syncCommand(ctx: Ctx, change: () => void): null {
  if (ctx.memory.sync.state === "off") fail("conflict", "Turn on team sync first.");
  change();
  return null;
}

function invite(ctx: Ctx, args: Args): null {
  return syncCommand(ctx, () => {
    const email = text(args.email).trim().toLowerCase();
    if (!EMAIL.test(email)) fail("invalid_input", "That email address looks incomplete.");
    const sync = ctx.memory.sync;
    if (sync.members.some((m) => m.email === email)) fail("conflict", `${email} is already in this workspace.`);
    ctx.memory.sync = { ...sync, members: [...sync.members, { email, role: text(args.role), pending: true }] };
  });
}

// The page commands the demo answers (dispatch is handled by the backend).
export const commands: Record<string, Command> = {
  get_snapshot: (ctx) => {
    const state = ctx.get();
    return {
      projects: state.projects.map((p) => projectSummary(state, p)),
      folders: state.folders,
      jobs: state.jobs,
      settings: state.settings,
    };
  },
  get_board: (ctx, args) => boardOf(ctx.get(), text(args.projectId)),
  get_term: (ctx, args) => termOf(ctx.get(), text(args.projectId), text(args.keywordId), text(args.market)),
  search_store: (ctx, args) => searchStore(ctx.get(), ctx.memory, args.store as Store, text(args.term), text(args.country)),
  check_estimate: (ctx, args) =>
    checkEstimateOf(ctx.get(), text(args.projectId), args.markets as string[] | undefined, args.force === true),
  localize_estimate: (ctx, args) =>
    localizeEstimateOf(ctx.get(), text(args.projectId), args.scope === "markets" ? "markets" : "all"),
  import_preview: (ctx, args) => {
    const preview = previewImport(text(args.fileName), text(args.content), args.format as ImportFormat);
    if (text(args.fileName)) ctx.memory.imports.set(baseName(text(args.fileName)), text(args.content));
    return preview;
  },
  export_data: (ctx, args) => exportOf(ctx.get(), text(args.projectId), args.what as ExportWhat, args.format as ExportFormat),
  list_markets: (_ctx, args) => marketTable[args.store as Store] ?? [],
  console_apps: (ctx, args) => {
    const store = args.store as Store;
    const state = ctx.get();
    const account = state.consoles.find((a) => a.store === store);
    if (!account) return [];
    return (sampleConsoleApps[store] ?? []).map((app) => ({
      accountId: account.id,
      store,
      id: app.id,
      name: app.name,
      bundleId: app.bundleId,
      iconUrl: null,
      released: app.released,
      tracked: state.projects.some((p) => p.store === store && p.appId === app.id),
    }));
  },
  console_accounts: (ctx) => ctx.get().consoles,
  ai_status: (ctx) => ctx.get().ai,
  popularity_status: (ctx) => ctx.get().popularity,
  next_version: (ctx, args) => {
    findProject(ctx.get(), text(args.projectId));
    return { editable: null, suggested: "2.4.0" };
  },
  list_alerts: (ctx) => ctx.get().alerts,
  alert_channels: (ctx) => ctx.get().alertChannels,
  mcp_clients: (ctx) => ctx.get().mcp,
  get_assistant: (ctx, args) =>
    ctx.get().threads[`${text(args.projectId)}:${text(args.scope)}`] ?? {
      projectId: args.projectId,
      scope: args.scope,
      messages: [],
    },
  get_creative: (ctx, args) => creativeOf(ctx.get(), findProject(ctx.get(), text(args.projectId))),
  get_optimizer: (ctx, args) => readOptimizer(ctx.get(), text(args.projectId)),
  update_status: (ctx) => ctx.get().update,
  app_info: () => ({
    version: "0.1.0-demo",
    dataDir: DATA_DIR,
    serverUrl: "https://api.vantorium.app",
    mcpBinary: "/Applications/Vantorium.app/Contents/MacOS/vantorium-mcp",
    platform: "web-demo",
  }),
  capture_window: () =>
    fail("unsupported", "Window capture is only available in the desktop app. Choose an image instead."),
  run_ai_setup: runAiSetup,
  pick_import_file: () => ({ path: `/Users/demo/Downloads/${SAMPLE_FILE.name}`, fileName: SAMPLE_FILE.name, content: SAMPLE_FILE.content }),
  open_external: (_ctx, args) => {
    if (typeof args.url !== "string" || !isAllowedLink(args.url.trim())) {
      fail("invalid_input", "this link cannot be opened from Vantorium");
    }
    try {
      window.open(args.url.trim(), "_blank", "noopener,noreferrer");
    } catch {
      // Opening a tab is best effort.
    }
    return null;
  },
  find_asc_keys: () => [{ path: KEY_PATH, fileName: "AuthKey_DEMO123456.p8", keyId: "DEMO123456", folder: "Downloads" }],
  read_asc_key: (_ctx, args) => {
    if (args.path !== KEY_PATH) fail("invalid_input", "only AuthKey_….p8 files from Downloads or Desktop can be read");
    return { fileName: "AuthKey_DEMO123456.p8", keyId: "DEMO123456", text: SAMPLE_KEY };
  },
  reveal_path: (_ctx, args) => {
    const path = args.path;
    if (typeof path !== "string" || !path.startsWith(`${DATA_DIR}/exports/`) || path.includes("..")) {
      fail("invalid_input", "only exported files can be revealed");
    }
    return null;
  },
  ext_sync_status: (ctx) => ctx.memory.sync,
  ext_sync_enable: (ctx, args) => {
    const workspace = text(args.workspace).trim();
    if (workspace.length < 2) fail("invalid_input", "Name the workspace (at least 2 characters).");
    ctx.memory.sync = {
      state: "synced",
      workspace,
      members: [{ email: "you@example.com", role: "owner", pending: false }],
      lastSyncedAt: new Date().toISOString(),
      error: null,
    };
    return null;
  },
  ext_sync_disable: (ctx) => {
    ctx.memory.sync = syncOff();
    return null;
  },
  ext_sync_invite: invite,
  ext_sync_now: (ctx) =>
    syncCommand(ctx, () => {
      ctx.memory.sync = { ...ctx.memory.sync, state: "synced", lastSyncedAt: new Date().toISOString() };
    }),
};
