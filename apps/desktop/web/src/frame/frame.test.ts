import { afterEach, describe, expect, test, vi } from "vitest";
import type { ProjectSummary, Snapshot, UpdateStatus } from "../api/types";
import { switcherGroups } from "./AppSwitcher";
import { badgeText } from "./badges";
import { pickCurrent } from "./currentProject";
import { paletteEntries, type PaletteHandlers } from "./paletteEntries";
import { matchShortcut } from "./shortcuts";
import { updateLook } from "./updateLook";

const app = (id: string, order: number, extra: Partial<ProjectSummary> = {}) =>
  ({ id, name: `App ${id}`, store: "apple", order, folderId: null, kind: "mine", ...extra }) as ProjectSummary;

function handlers(): PaletteHandlers & { calls: unknown[][] } {
  const calls: unknown[][] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push([name, ...args]);
  return {
    calls,
    addApp: record("addApp"),
    checkRanks: record("checkRanks"),
    switchStore: record("switchStore"),
    setTheme: record("setTheme"),
    openAssistant: record("openAssistant"),
    go: record("go"),
    selectProject: record("selectProject"),
  };
}

const context = { store: "apple" as const, theme: "system" as const, project: app("tide", 0, { name: "Tidepool" }), projects: [app("tide", 0, { name: "Tidepool" })] };

describe("command palette", () => {
  test("an empty query lists actions, jumps and apps in order", () => {
    const labels = paletteEntries("", context, handlers()).map((e) => e.label);
    expect(labels).toEqual([
      "Add an app",
      "Check ranks for Tidepool",
      "Switch to Google Play",
      "Use dark theme",
      "Open the assistant",
      "Go to Apps",
      "Go to Rankings",
      "Go to Keywords",
      "Go to Listing studio",
      "Go to Store analytics",
      "Go to Rank alerts",
      "Go to Jobs",
      "Open Settings",
      "Tidepool",
    ]);
  });

  test.each([
    ["che", ["Check ranks for Tidepool", "Ask the assistant: \u201cche\u201d"]],
    ["xyz", ["Ask the assistant: \u201cxyz\u201d"]],
    ["xy", []],
    ["/id", ["/ideas [theme]"]],
    ["/", 7],
  ])("typing %s", (query, want) => {
    const labels = paletteEntries(query, context, handlers()).map((e) => e.label);
    if (typeof want === "number") expect(labels).toHaveLength(want);
    else expect(labels).toEqual(want);
  });

  test.each([
    ["/id", "/ideas "],
    ["  /ideas sleep sounds ", "/ideas sleep sounds"],
  ])("running the slash command typed as %j drafts %j", (query, draft) => {
    const on = handlers();
    paletteEntries(query, context, on)[0].run();
    expect(on.calls).toEqual([["openAssistant", draft]]);
  });

  test("entries run their actions", () => {
    const on = handlers();
    const byLabel = (label: string) => paletteEntries("", { ...context, theme: "dark" }, on).find((e) => e.label === label)!;
    byLabel("Check ranks for Tidepool").run();
    byLabel("Use light theme").run();
    byLabel("Go to Keywords").run();
    byLabel("Tidepool").run();
    expect(on.calls).toEqual([["checkRanks", "tide"], ["setTheme", "light"], ["go", "keywords"], ["selectProject", "tide"]]);
  });

  test("without a current app there is no rank check entry", () => {
    const labels = paletteEntries("", { ...context, project: null, projects: [] }, handlers()).map((e) => e.label);
    expect(labels).not.toContain("Check ranks for Tidepool");
  });
});

describe("shortcuts", () => {
  const key = (k: string, mods: Partial<KeyboardEvent> = {}) => matchShortcut({ key: k, ctrlKey: true, metaKey: false, shiftKey: false, altKey: false, ...mods });
  test.each([
    ["Ctrl+3", key("3"), { kind: "view", view: "keywords" }],
    ["Cmd+1", key("1", { ctrlKey: false, metaKey: true }), { kind: "view", view: "projects" }],
    ["Ctrl+,", key(","), { kind: "view", view: "settings" }],
    ["Ctrl+Shift+3", key("3", { shiftKey: true }), null],
    ["Ctrl+Alt+2", key("2", { altKey: true }), null],
    ["Ctrl+6", key("6"), null],
    ["Ctrl+Shift+K", key("K", { shiftKey: true }), { kind: "palette" }],
    ["Ctrl+J", key("j"), { kind: "assistant" }],
    ["plain 3", key("3", { ctrlKey: false }), null],
  ])("%s", (_name, got, want) => expect(got).toEqual(want));
});

describe("what the window offers", () => {
  afterEach(() => vi.unstubAllGlobals());
  test("only the views and panels this version has: no jump, shortcut or palette entry leads to the others", () => {
    vi.stubGlobal("window", { __VANTORIUM__: {} });
    const labels = paletteEntries("", context, handlers()).map((e) => e.label);
    expect(labels.filter((l) => l.startsWith("Go to") || l.startsWith("Open "))).toEqual([
      "Open the assistant",
      "Go to Apps",
      "Go to Rankings",
      "Go to Keywords",
      "Go to Listing studio",
      "Go to Rank alerts",
      "Go to Jobs",
      "Open Settings",
    ]);
    expect(paletteEntries("/", context, handlers())).toHaveLength(7);
    expect(paletteEntries("xyz", context, handlers()).map((e) => e.label)).toEqual(["Ask the assistant: \u201cxyz\u201d"]);
    const press = (k: string) => matchShortcut({ key: k, ctrlKey: true, metaKey: false, shiftKey: false, altKey: false });
    expect(press("5")).toEqual(null);
    expect(press("j")).toEqual({ kind: "assistant" });
    expect(press("3")).toEqual({ kind: "view", view: "keywords" });
    expect(press("4")).toEqual({ kind: "view", view: "studio" });
  });
});

describe("update button", () => {
  const status = (state: UpdateStatus["state"], extra: Partial<UpdateStatus> = {}): UpdateStatus => ({
    state,
    current: "0.1.0",
    latest: "0.2.0",
    notes: null,
    progress: null,
    error: null,
    ...extra,
  });
  test.each([
    ["available", status("available"), "Update available", "Update available: version 0.2.0", "Version 0.2.0 is ready to download.", "install"],
    ["downloading", status("downloading", { progress: 41.6 }), "Downloading 42%", "Downloading update 42%", "Downloading the update", "settings"],
    ["ready", status("ready"), "Restart to update", "Restart to update", "Restart Vantorium to finish updating.", "settings"],
    ["checking", status("checking"), "Checking for updates\u2026", "Checking for updates", "Checking for updates", null],
    ["error", status("error", { error: "Timed out" }), "Update check failed", "Update check failed, try again", "Timed out", "check"],
    ["idle", status("idle"), "Version 0.1.0", "Version 0.1.0, check for updates", "Check for updates", "check"],
  ])("%s", (_name, s, label, name, tooltip, click) => {
    expect(updateLook(s)).toMatchObject({ label, name, tooltip, click });
  });

  test("release notes are the tooltip of an available update", () => {
    expect(updateLook(status("available", { notes: "Faster checks." })).tooltip).toBe("Faster checks.");
  });
});

describe("frame helpers", () => {
  test.each([
    [0, null],
    [3, "3"],
    [9, "9"],
    [10, "9+"],
  ])("badge for %i", (count, text) => expect(badgeText(count)).toBe(text));

  test("the first app by order is current until another is remembered", () => {
    const snap = { projects: [app("b", 1), app("a", 0), app("g", 0, { store: "google" })] } as Snapshot;
    expect(pickCurrent(snap, "apple", null).project?.id).toBe("a");
    expect(pickCurrent(snap, "apple", "b").project?.id).toBe("b");
    expect(pickCurrent(snap, "apple", "gone").project?.id).toBe("a");
    expect(pickCurrent(snap, "google", null).projects.map((p) => p.id)).toEqual(["g"]);
    expect(pickCurrent(undefined, "apple", null).project).toBeNull();
  });

  test("switcher groups follow the folders, then Unfiled, without empty groups", () => {
    const folders = [
      { id: "f1", name: "Wellness", order: 0 },
      { id: "f2", name: "Empty", order: 1 },
    ];
    const groups = switcherGroups([app("a", 0, { folderId: "f1" }), app("b", 1), app("c", 2, { folderId: "gone" })], folders);
    expect(groups.map((g) => [g.name, g.projects.map((p) => p.id)])).toEqual([
      ["Wellness", ["a"]],
      ["Unfiled", ["b", "c"]],
    ]);
  });
});
