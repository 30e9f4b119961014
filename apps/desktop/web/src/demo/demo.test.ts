import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Action, ErrorCode, MarketInfo, Store } from "../api/types";
import { start, type Demo } from "./demoFixture";

let demo: Demo;
beforeEach(() => {
  vi.useFakeTimers();
  demo = start();
});
afterEach(() => {
  demo.backend.dispose();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("sample data", () => {
  test("the snapshot lists the seven sample projects in order", async () => {
    const { projects, folders, jobs } = await demo.snapshot();
    expect(projects.map((p) => p.id)).toEqual([
      "p_tidepool", "p_ledgerly", "p_driftwood", "p_focusnest", "g_trailmark", "g_soussous", "g_summitly",
    ]);
    expect(projects[0]).toMatchObject({ markets: expect.any(Array), keywordCount: 13, busy: false, auditStep: "idle" });
    expect(projects[0].markets).toHaveLength(24);
    const idea = projects[3];
    expect(idea).toMatchObject({ appId: null, kind: "brainstorm", top10Count: 0, checkedPhrases: 0 });
    expect(idea.uncheckedPhrases).toBeGreaterThan(0);
    expect(idea.name).not.toBe(idea.brief);
    expect(folders.map((f) => f.name)).toEqual(["Wellness", "Finance", "Outdoors"]);
    expect(jobs).toEqual([]);
  });

  test.each([
    ["apple", 54, true],
    ["google", 53, false],
  ] as const)("list_markets for %s", async (store, count, hasChina) => {
    const rows = (await demo.backend.invoke("list_markets", { store })) as MarketInfo[];
    expect(rows).toHaveLength(count);
    expect(rows.slice(0, 2).map((m) => m.country)).toEqual(["us", "gb"]);
    expect(rows.some((m) => m.country === "cn")).toBe(hasChina);
    expect(rows[0]).toMatchObject({ store, name: "United States", potential: 10 });
  });

  test.each([
    ["de", "schlafgeräusche"],
    ["jp", "睡眠 音"],
    ["gb", "sleep sounds"],
    ["fi", "sleep sounds"],
  ])("sample keywords are localised per market (%s)", (market, phrase) => {
    const keyword = demo.backend.peek().keywords.find((k) => k.id === "k_p_tidepool_0")!;
    expect(keyword.phrases[market]).toBe(phrase);
  });

  test("three of the six alerts are unread", async () => {
    const alerts = (await demo.backend.invoke("list_alerts")) as { read: boolean }[];
    expect(alerts).toHaveLength(6);
    expect(alerts.filter((a) => !a.read)).toHaveLength(3);
  });

  test.each<[Store, Action]>([
    ["apple", { type: "console.connect", store: "apple", credentials: { store: "apple", keyId: "ABC123DEFG", issuerId: "69a6de7e-1234-47e3-e053-5b8c7c11a4d1", privateKeyPem: "-----BEGIN PRIVATE KEY-----\nx\n-----END PRIVATE KEY-----" } }],
    ["google", { type: "console.connect", store: "google", credentials: { store: "google", serviceAccountJson: '{"type":"service_account","client_email":"a@b.c"}', packageNames: ["com.x.y"] } }],
  ])("a connected %s console lists three apps, two tracked", async (store, connect) => {
    expect(await demo.backend.invoke("console_apps", { store })).toEqual([]);
    await demo.run(connect);
    const apps = (await demo.backend.invoke("console_apps", { store })) as { tracked: boolean }[];
    expect(apps).toHaveLength(3);
    expect(apps.filter((a) => a.tracked)).toHaveLength(2);
  });
});

describe("failures change nothing and emit nothing", () => {
  const apple = { store: "apple" as const, issuerId: "69a6de7e-1234-47e3-e053-5b8c7c11a4d1", privateKeyPem: "-----BEGIN PRIVATE KEY-----" };
  test.each<[string, Action, ErrorCode, string]>([
    ["unknown project", { type: "check.run", projectId: "p_nope" }, "not_found", "That project no longer exists."],
    ["unknown keyword", { type: "keyword.remove", id: "k_nope" }, "not_found", "That keyword no longer exists."],
    ["blank keyword", { type: "keyword.add", projectId: "p_tidepool", label: "  ", localize: true, section: "idea" }, "invalid_input", "Type a phrase first."],
    ["long keyword", { type: "keyword.add", projectId: "p_tidepool", label: "a".repeat(101), localize: true, section: "idea" }, "invalid_input", "Keep phrases under 100 characters."],
    ["duplicate keyword", { type: "keyword.add", projectId: "p_tidepool", label: "  White   Noise ", localize: true, section: "idea" }, "conflict", '"white noise" is already tracked.'],
    ["duplicate app", { type: "project.add", store: "apple", appIdOrUrl: "6447120031", kind: "mine" }, "conflict", "That app is already in your list."],
    ["bad App Store link", { type: "project.add", store: "apple", appIdOrUrl: "tidepool", kind: "mine" }, "invalid_input", "Paste an App Store link (apps.apple.com/…/id123) or a numeric app id."],
    ["short brief", { type: "project.brainstorm", store: "apple", brief: " short " }, "invalid_input", "Describe the niche in a sentence or two so ideas have something to work from."],
    ["long brief", { type: "project.update", id: "p_tidepool", brief: "x".repeat(4001) }, "invalid_input", "Keep the brief under 4,000 characters."],
    ["no markets", { type: "project.markets", id: "p_tidepool", markets: [] }, "invalid_input", "Keep at least one market."],
    ["move a missing app", { type: "project.move", id: "p_nope", folderId: null }, "not_found", "That app no longer exists."],
    ["unnamed folder", { type: "folder.create", name: " " }, "invalid_input", "Name the folder."],
    ["bad key id", { type: "console.connect", store: "apple", credentials: { ...apple, keyId: "abc" } }, "invalid_input", "Key ID is the 10-character code from the key file name, like AuthKey_ABC123DEFG.p8."],
    ["bad issuer", { type: "console.connect", store: "apple", credentials: { ...apple, keyId: "ABC123DEFG", issuerId: "x" } }, "invalid_input", "Issuer ID is a UUID shown above the keys table in App Store Connect."],
    ["not a p8", { type: "console.connect", store: "apple", credentials: { ...apple, keyId: "ABC123DEFG", privateKeyPem: "x" } }, "invalid_input", "That file isn't a .p8 private key."],
    ["blank popularity fields", { type: "popularity.connect", source: "apple_ads", credentials: { source: "apple_ads", clientId: " ", teamId: "", keyId: "K", privateKeyPem: "P" } }, "invalid_input", "Fill in clientId, teamId."],
    ["no keyword column", { type: "popularity.connect", source: "imported", credentials: { source: "imported", fileName: "a.csv", content: "term,volume\n" } }, "invalid_input", "The first row needs a keyword column."],
    ["popularity not connected", { type: "popularity.fetch", projectId: "p_tidepool" }, "popularity_error", "Connect a popularity source in Settings › Popularity first."],
    ["client not detected", { type: "mcp.install", client: "windsurf" }, "not_found", "Windsurf isn't installed on this computer."],
    ["short feedback", { type: "feedback.send", kind: "bug", message: " hi " }, "invalid_input", "Add a few words so we can act on it."],
    ["an unhandled action", { type: "analytics.refresh", projectId: "p_tidepool" }, "unsupported", "The demo backend doesn't handle analytics.refresh yet."],
  ])("%s", async (_name, action, code, message) => {
    const before = demo.backend.peek();
    await expect(demo.run(action)).rejects.toEqual({ code, message });
    expect(demo.backend.peek()).toBe(before);
    expect(demo.events).toEqual([]);
  });

  test("Apple Ads refuses a client id that is not Apple's and asks for other details", async () => {
    const credentials = { source: "apple_ads" as const, clientId: "client-1", teamId: "SEARCHADS.t", keyId: "K", privateKeyPem: "P" };
    const connect = (clientId: string): Action => ({ type: "popularity.connect", source: "apple_ads", credentials: { ...credentials, clientId } });
    const before = demo.backend.peek();
    await expect(demo.run(connect("client-1"))).rejects.toEqual({
      code: "popularity_error",
      message: "authentication failed: invalid_client",
      action: "replace_key",
    });
    expect(demo.backend.peek()).toBe(before);
    await demo.run(connect(" SEARCHADS.c1"));
    expect(demo.backend.peek().popularity.find((p) => p.source === "apple_ads")).toMatchObject({ connected: true });
  });

  test.each([
    ["capture_window", {}, "unsupported", "Window capture is only available in the desktop app. Choose an image instead."],
    ["run_ai_setup", { provider: "codex", step: "later" }, "invalid_input", '"step": unknown variant `later`'],
    ["run_ai_setup", { provider: "nobody", step: "install" }, "invalid_input", '"provider": unknown variant `nobody`'],
    ["run_ai_setup", { provider: "codex", step: "finish" }, "invalid_input", "this step has no command for this provider"],
    ["open_external", { url: "http://apps.apple.com/" }, "invalid_input", "this link cannot be opened from Vantorium"],
    ["read_asc_key", { path: "/etc/passwd" }, "invalid_input", "only AuthKey_….p8 files from Downloads or Desktop can be read"],
    ["reveal_path", { path: "/Users/demo/Library/Application Support/app.vantorium/exports/../db" }, "invalid_input", "only exported files can be revealed"],
    ["ext_sync_invite", { email: "a@b.co", role: "editor" }, "conflict", "Turn on team sync first."],
    ["get_analytics", { projectId: "p_tidepool", days: 30 }, "unsupported", "The demo backend doesn't answer get_analytics yet."],
    ["get_nothing", {}, "unknown_command", "Command get_nothing not found"],
  ])("command %s %j", async (command, args, code, message) => {
    await expect(demo.backend.invoke(command, args)).rejects.toEqual({ code, message });
  });
});

describe("actions", () => {
  test("a project action reports its project, any other reports none", async () => {
    await demo.run({ type: "keyword.add", projectId: "p_tidepool", label: "  Rain   Sleep ", localize: false, section: "idea" });
    await demo.run({ type: "folder.create", name: " Games " });
    const changes = demo.events.filter(([name]) => name === "state://changed").map(([, p]) => p);
    expect(changes.at(-1)).toEqual({ projectIds: null });
    expect(changes).toContainEqual({ projectIds: ["p_tidepool"] });
    const state = demo.backend.peek();
    expect(state.keywords.find((k) => k.label === "rain sleep")).toMatchObject({ source: "manual", section: "idea", checked: [] });
    expect(state.folders.at(-1)).toMatchObject({ name: "Games", order: 3 });
  });

  test("a label of 100 characters is accepted", async () => {
    await expect(demo.run({ type: "keyword.add", projectId: "p_tidepool", label: "b".repeat(100), localize: true, section: "idea" })).resolves.toBeNull();
  });

  test("an app kept as a rival can be added as one's own; a foreign link country is left out", async () => {
    await demo.run({ type: "project.add", store: "apple", appIdOrUrl: "https://apps.apple.com/us/app/driftwood/id1488812090", kind: "mine" });
    await demo.run({ type: "project.add", store: "apple", appIdOrUrl: "https://apps.apple.com/zz/app/x/id7000000001", kind: "competitor" });
    const [own, rival] = demo.backend.peek().projects.slice(-2);
    expect(own).toMatchObject({ kind: "mine", appId: "1488812090", mainMarket: "us", name: "App 1488812090" });
    expect(rival.markets).not.toContain("zz");
    expect(rival.mainMarket).toBe("us");
  });

  test("moving an app before another renumbers the list", async () => {
    await demo.run({ type: "project.move", id: "g_summitly", folderId: "f_wellness", beforeId: "p_ledgerly" });
    const order = [...demo.backend.peek().projects].sort((a, b) => a.order - b.order).map((p) => p.id);
    expect(order.slice(0, 3)).toEqual(["p_tidepool", "g_summitly", "p_ledgerly"]);
  });

  test("saved settings come back after a reload; an unreadable record is ignored", async () => {
    const stored = new Map<string, string>();
    vi.stubGlobal("window", { localStorage: { getItem: (k: string) => stored.get(k) ?? null, setItem: (k: string, v: string) => stored.set(k, v) } });
    const first = start({ persist: true });
    await first.run({ type: "settings.save", settings: { theme: "dark" } });
    await first.run({ type: "folder.create", name: "Games" });
    const again = start({ persist: true });
    expect(again.backend.peek().settings.theme).toBe("dark");
    expect(again.backend.peek().folders).toHaveLength(3);
    stored.set("vantorium.demo.v1", "{not json");
    expect(start({ persist: true }).backend.peek().settings.theme).toBe("system");
  });

  test("the ready start is onboarded with Claude Code ready", async () => {
    const ready = start({ ready: true });
    const { settings } = await ready.snapshot();
    expect(settings).toMatchObject({ onboarded: true, aiProvider: "claude_code" });
    expect(ready.backend.peek().ai[0]).toMatchObject({ signedIn: true, ready: true, latencyMs: 1200 });
  });
});

describe("jobs", () => {
  test("with one slot the smaller job starts first, and no job advances on its first tick", async () => {
    await demo.run({ type: "settings.save", settings: { parallelApps: 1 } });
    await demo.run({ type: "check.run", projectId: "p_tidepool" });
    await demo.run({ type: "project.resync", id: "p_ledgerly" });
    demo.tick();
    const [resync, check] = demo.jobs();
    expect(resync).toMatchObject({ label: "Refresh listing", status: "running", done: 0, etaSeconds: 1 });
    expect(check).toMatchObject({ label: "Rank check · Tidepool: Sleep Sounds", status: "queued", total: 24 });
    demo.tick(3);
    expect(demo.jobs()[0]).toMatchObject({ status: "done", done: 3, etaSeconds: 0 });
  });

  test("a finished check of an own app raises the simulated alert once", async () => {
    await demo.run({ type: "check.run", projectId: "g_soussous", markets: ["us"] });
    demo.tick(10);
    await demo.run({ type: "check.run", projectId: "g_soussous", markets: ["us"] });
    demo.tick(10);
    const alerts = demo.events.filter(([name]) => name === "alerts://rank").map(([, p]) => p);
    expect(alerts).toEqual([
      expect.objectContaining({ projectId: "g_soussous", keyword: "recipe app", market: "us", from: 12, to: 7, kind: "entered_top10", title: "Pocket Sous-Chef · recipe app", body: "Entered the top 10: #12 → #7 in US" }),
    ]);
    expect(demo.backend.peek().alerts[0]).toMatchObject({ keyword: "recipe app", read: false });
    expect(demo.backend.peek().projects.find((p) => p.id === "g_soussous")?.epoch).toBe(2);
  });

  test.each(["p_driftwood", "p_focusnest"])("a check of %s raises none", async (projectId) => {
    await demo.run({ type: "check.run", projectId });
    demo.tick(30);
    expect(demo.events.some(([name]) => name === "alerts://rank")).toBe(false);
  });

  test("a stopped job never completes; a finished one stays finished", async () => {
    await demo.run({ type: "check.run", projectId: "g_soussous" });
    const [job] = demo.jobs();
    demo.tick(2);
    await demo.run({ type: "job.stop", jobId: job.id });
    demo.tick(30);
    expect(demo.jobs()[0]).toMatchObject({ status: "stopped" });
    expect(demo.backend.peek().alerts).toHaveLength(6);
    await demo.run({ type: "project.resync", id: "p_ledgerly" });
    demo.tick(5);
    const done = demo.jobs()[0];
    await demo.run({ type: "job.stop", jobId: done.id });
    expect(demo.jobs()[0].status).toBe("done");
  });

  test("a check without visible keywords still takes four units; fast checks advance two a tick", async () => {
    for (let n = 0; n < 6; n++) await demo.run({ type: "keyword.hide", id: `k_p_focusnest_${n}`, hidden: true });
    await demo.run({ type: "settings.save", settings: { checkSpeed: "fast" } });
    await demo.run({ type: "check.run", projectId: "p_focusnest" });
    demo.tick(2);
    expect(demo.jobs()[0]).toMatchObject({ total: 4, done: 2, etaSeconds: 1 });
  });

  test("only the forty newest jobs are kept", async () => {
    for (let i = 0; i < 41; i++) await demo.run({ type: "project.resync", id: "p_ledgerly" });
    expect(demo.jobs()).toHaveLength(40);
  });
});

describe("timed steps", () => {
  test("every command waits its latency", async () => {
    const slow = start({ latencyMs: 80 });
    let answered = false;
    void slow.backend.invoke("app_info").then(() => (answered = true));
    await vi.advanceTimersByTimeAsync(79);
    expect(answered).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(answered).toBe(true);
  });

  test("an AI set-up step is done 900 ms after it was run", async () => {
    await demo.backend.invoke("run_ai_setup", { provider: "codex", step: "install" });
    expect(demo.backend.peek().ai[1].installed).toBe(false);
    vi.advanceTimersByTime(900);
    expect(demo.backend.peek().ai[1]).toMatchObject({ installed: true });
    expect(demo.events.at(-1)).toEqual(["state://changed", { projectIds: null }]);
  });

  test("three tests take Ollama through its steps", async () => {
    for (let i = 0; i < 3; i++) await demo.run({ type: "ai.test", provider: "ollama" });
    expect(demo.backend.peek().ai[3]).toMatchObject({ installed: true, signedIn: true, ready: true, version: "1.0.0" });
  });

  test("an update installs in four steps", async () => {
    await demo.run({ type: "updates.install" });
    vi.advanceTimersByTime(1600);
    const steps = demo.events.filter(([name]) => name === "updates://changed").map(([, s]) => s as { state: string; progress: number });
    expect(steps.map((s) => [s.state, s.progress])).toEqual([
      ["downloading", 20],
      ["downloading", 55],
      ["downloading", 85],
      ["ready", 100],
    ]);
  });

  test("team sync invites once per address", async () => {
    await demo.backend.invoke("ext_sync_enable", { workspace: "Low Tide" });
    await demo.backend.invoke("ext_sync_invite", { email: " Sam@Example.com ", role: "editor" });
    await expect(demo.backend.invoke("ext_sync_invite", { email: "sam@example.com", role: "viewer" })).rejects.toEqual({
      code: "conflict",
      message: "sam@example.com is already in this workspace.",
    });
  });
});
