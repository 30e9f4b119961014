import type { AiProviderStatus, ConsoleCredentials, PopularityCredentials } from "../../api/types";
import type { Ctx } from "../context";
import { countOf } from "../../format/text";
import { fail } from "../errors";
import { newId } from "../ids";
import { family, type ActionOf } from "./types";

const KEY_ID = /^[A-Z0-9]{10}$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const PKCS8_BEGIN = "-----BEGIN PRIVATE KEY-----";
const APPLE_ADS_CLIENT = "SEARCHADS.";

function findProvider(ctx: Ctx, id: string): AiProviderStatus {
  return ctx.get().ai.find((p) => p.id === id) ?? fail("invalid_input", `"provider": unknown variant \`${id}\``);
}

const replaceProvider = (ctx: Ctx, provider: AiProviderStatus) =>
  ctx.set((s) => ({ ...s, ai: s.ai.map((p) => (p.id === provider.id ? provider : p)) }));

function select(ctx: Ctx, a: ActionOf<"ai.select">): void {
  const state = ctx.get();
  const provider = findProvider(ctx, a.provider);
  const path = a.path?.trim();
  const chosen = path ? provider.installations.find((i) => i.path === path) : undefined;
  if (path && !chosen) fail("invalid_input", "That copy is not one of the installations Vantorium found.");
  const keptPath = state.settings.aiProvider === a.provider ? state.settings.aiBinaryPath : null;
  const installations = chosen ? provider.installations.map((i) => ({ ...i, active: i.path === chosen.path })) : provider.installations;
  const active = installations.find((i) => i.active);
  ctx.set((s) => ({
    ...s,
    settings: { ...s.settings, aiProvider: a.provider, aiModel: a.model ?? s.settings.aiModel, aiBinaryPath: chosen?.path ?? keptPath },
  }));
  replaceProvider(ctx, {
    ...provider,
    installations,
    version: active?.version ?? provider.version,
    model: a.model ?? provider.model,
  });
}

// Each test takes the provider one set-up step further.
function test(ctx: Ctx, a: ActionOf<"ai.test">): void {
  const provider = findProvider(ctx, a.provider);
  const next = provider.steps.findIndex((s) => !s.done);
  const steps = provider.steps.map((s, i) => (i === next ? { ...s, done: true } : s));
  const ready = steps.every((s) => s.done);
  replaceProvider(ctx, {
    ...provider,
    steps,
    installed: steps[0]?.done ?? provider.installed,
    signedIn: ready || provider.signedIn,
    ready,
    latencyMs: ready ? 900 + Math.floor(Math.random() * 801) : null,
    version: provider.version ?? "1.0.0",
  });
  if (!ctx.get().settings.aiProvider) ctx.set((s) => ({ ...s, settings: { ...s.settings, aiProvider: a.provider } }));
}

function consoleLabel(credentials: ConsoleCredentials): string {
  const given = credentials.label?.trim();
  if (given) return given;
  return credentials.store === "apple" ? `App Store Connect · ${credentials.keyId}` : "Google Play Console";
}

function checkConsole(credentials: ConsoleCredentials): void {
  if (credentials.store === "apple") {
    if (!KEY_ID.test(credentials.keyId)) {
      fail("invalid_input", "Key ID is the 10-character code from the key file name, like AuthKey_ABC123DEFG.p8.");
    }
    if (!UUID.test(credentials.issuerId)) fail("invalid_input", "Issuer ID is a UUID shown above the keys table in App Store Connect.");
    if (!credentials.privateKeyPem.includes(PKCS8_BEGIN)) fail("invalid_input", "That file isn't a .p8 private key.");
    return;
  }
  let key: unknown;
  try {
    key = JSON.parse(credentials.serviceAccountJson);
  } catch {
    fail("invalid_input", "That file isn't valid JSON. Download the key again from Google Cloud.");
  }
  const record = (key ?? {}) as { type?: unknown; client_email?: unknown };
  if (record.type !== "service_account" || typeof record.client_email !== "string") {
    fail("invalid_input", "Use a service account key (type: service_account).");
  }
  if (credentials.packageNames.every((p) => !p.trim())) fail("invalid_input", "Add at least one package name, like com.example.app.");
}

function connectConsole(ctx: Ctx, a: ActionOf<"console.connect">): void {
  checkConsole(a.credentials);
  const account = { id: newId("acc"), store: a.store, label: consoleLabel(a.credentials), appCount: 3, status: "ok" as const, message: null };
  ctx.set((s) => ({ ...s, consoles: [...s.consoles.filter((c) => c.store !== a.store), account] }));
}

function popularityAccount(credentials: PopularityCredentials): string {
  switch (credentials.source) {
    case "apple_ads":
      return credentials.orgId?.trim() ? `Org ${credentials.orgId.trim()}` : "Apple Ads";
    case "google_ads_planner":
      return `Customer ${credentials.customerId}`;
    case "imported":
      return credentials.fileName;
  }
}

function checkPopularity(credentials: PopularityCredentials): void {
  const blank = Object.entries(credentials)
    .filter(([name, value]) => name !== "source" && typeof value === "string" && !value.trim())
    .map(([name]) => name);
  if (blank.length > 0) fail("invalid_input", `Fill in ${blank.join(", ")}.`);
  if (credentials.source === "imported") {
    const head = (credentials.content.split(/\r?\n/)[0] ?? "").toLowerCase();
    if (!head.includes("keyword") && !head.includes("phrase")) fail("invalid_input", "The first row needs a keyword column.");
  }
  // Apple's client ids start so; Apple refuses any other as the program
  // reports it.
  if (credentials.source === "apple_ads" && !credentials.clientId.trim().startsWith(APPLE_ADS_CLIENT)) {
    fail("popularity_error", "authentication failed: invalid_client", "replace_key");
  }
}

function connectPopularity(ctx: Ctx, a: ActionOf<"popularity.connect">): void {
  checkPopularity(a.credentials);
  const account = popularityAccount(a.credentials);
  const at = new Date().toISOString();
  ctx.set((s) => ({
    ...s,
    popularity: s.popularity.map((p) =>
      p.source === a.source ? { ...p, connected: true, account, lastFetchedAt: at, error: null } : p,
    ),
  }));
}

export const integrationActions = family({
  "ai.select": select,
  "ai.test": test,
  "console.connect": connectConsole,
  "console.test": (ctx, a) =>
    ctx.set((s) => ({
      ...s,
      consoles: s.consoles.map((c) => (c.id === a.accountId ? { ...c, status: "ok", message: `${countOf(c.appCount, "app")} visible` } : c)),
    })),
  "console.disconnect": (ctx, a) => ctx.set((s) => ({ ...s, consoles: s.consoles.filter((c) => c.id !== a.accountId) })),
  "popularity.connect": connectPopularity,
  "popularity.disconnect": (ctx, a) =>
    ctx.set((s) => ({
      ...s,
      popularity: s.popularity.map((p) => (p.source === a.source ? { ...p, connected: false, account: null } : p)),
    })),
});
