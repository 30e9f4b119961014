import { describe, expect, test } from "vitest";
import type { SyncStatus } from "../../api/pageTypes";
import type { AlertChannels, McpClientStatus, UpdateStatus } from "../../api/types";
import { bridgeOf, clientHelp, clientTag, cursorLink, mcpLead, otherClientsConfig } from "./mcpClients";
import { deliveryDraftChanged, deliveryIntro, slackHelp } from "./delivery";
import { numberToSave, settingsTab } from "./settingsTabs";
import { isUnknownCommand, syncHelp, syncReadFailureText, syncTag } from "./teamSync";
import { updateHelp } from "./UpdatesTab";

describe("settings", () => {
  test.each([
    ["99", 1, 4, 4],
    ["", 1, 4, 1],
    ["  ", 1, 4, 1],
    ["2.6", 1, 50, 3],
    ["-3", 3, 200, 3],
    ["1e9", 3, 200, 200],
    ["abc", 1, 4, null],
    ["Infinity", 1, 4, null],
  ])("the text %j in a field from %i to %i saves %s", (text, min, max, saved) => {
    expect(numberToSave(text, min, max)).toBe(saved);
  });

  test("a tab this build does not have opens General", () => {
    expect(settingsTab("billing").id).toBe("general");
    expect(settingsTab("team").id).toBe("team");
    expect(settingsTab("updates").id).toBe("updates");
    expect(settingsTab("markets").id).toBe("markets");
  });

  const client = (over: Partial<McpClientStatus>): McpClientStatus => ({
    id: "cursor",
    name: "Cursor",
    detected: true,
    installed: false,
    stale: false,
    ...over,
  });

  test.each<[Partial<McpClientStatus>, string, string | null]>([
    [{ detected: false, installed: true, stale: true }, "Not found on this computer", "Needs update"],
    [{ installed: true, stale: true }, "Points at a moved or older copy of Vantorium. Update to fix it.", "Needs update"],
    [{ installed: true }, "Installed", "Installed"],
    [{}, "Found on this computer", null],
    [{ problem: "/home/a/.cursor/mcp.json is a folder" }, "/home/a/.cursor/mcp.json is a folder", null],
  ])("a client %o reads %j", (over, help, tag) => {
    expect(clientHelp(client(over))).toBe(help);
    expect(clientTag(client(over))?.text ?? null).toBe(tag);
  });

  test("the lead counts the clients that need an update", () => {
    expect(mcpLead([client({})])).toMatch(/^The MCP server lets coding agents/);
    expect(mcpLead([client({ stale: true })])).toBe(
      "One client points at a moved or older copy of Vantorium, so its tools won't load. Press Update.",
    );
    expect(mcpLead([client({ stale: true }), client({ stale: true })])).toMatch(/^2 clients point at/);
  });

  test("without a bridge program there is no bridge, no Cursor link and no update to offer", () => {
    expect(bridgeOf(" ")).toBeNull();
    expect(bridgeOf(null)).toBeNull();
    expect(cursorLink("")).toBeNull();
    expect(clientHelp(client({ installed: true, stale: true }), false)).toBe("Points at a bridge this build doesn't have.");
    expect(JSON.parse(otherClientsConfig(bridgeOf(" /opt/v/vantorium-mcp ")!))).toEqual({
      mcpServers: { vantorium: { command: "/opt/v/vantorium-mcp", args: [] } },
    });
    const link = new URL(cursorLink(" /opt/v/vantorium-mcp ")!);
    expect(link.searchParams.get("name")).toBe("vantorium");
    expect(atob(link.searchParams.get("config")!)).toBe('{"command":"/opt/v/vantorium-mcp","args":[]}');
  });

  test("the version row says what comes next", () => {
    const status = (over: Partial<UpdateStatus>): UpdateStatus => ({
      state: "idle",
      current: "0.1.2",
      latest: null,
      notes: null,
      progress: null,
      error: null,
      ...over,
    });
    expect(updateHelp(status({ state: "available", latest: "0.2.0", notes: "Faster." }))).toBe(
      "Version 0.2.0 is ready to download. Faster.",
    );
    expect(updateHelp(status({ state: "ready" }))).toBe("Restart Vantorium to finish updating.");
    expect(updateHelp(status({ state: "error", error: "update check failed: offline" }))).toBe("update check failed: offline");
    expect(updateHelp(status({}))).toBe("You're on the latest version.");
  });
});

describe("alert delivery draft", () => {
  const stored: AlertChannels = { slack: true, slackHint: "hooks.slack.com/…x7Qp", email: false, emailTo: null, digest: "instant", lastDeliveryError: null };
  test.each([
    ["untouched", { webhook: "" }, false],
    ["a webhook typed", { webhook: "https://hooks.slack.com/services/T/B/x" }, true],
    ["a webhook of spaces", { webhook: "   " }, false],
    ["the stored digest chosen again", { webhook: "", digest: "instant" as const }, false],
    ["another digest", { webhook: "", digest: "daily" as const }, true],
    ["email turned on", { webhook: "", email: true }, true],
  ])("%s: changed %s", (_name, edits, changed) => expect(deliveryDraftChanged(edits, stored)).toBe(changed));

  test("the Slack help says whether a webhook is stored", () => {
    expect(slackHelp(stored)).toBe("Connected (hooks.slack.com/…x7Qp). Paste a new URL to replace it.");
    expect(slackHelp({ ...stored, slack: false, slackHint: null })).toBe(
      "An incoming-webhook URL from your Slack workspace. It's kept in your system keyring.",
    );
  });

  test("the section promises e-mail only where an account has an address to send it to", () => {
    expect(deliveryIntro(null)).toBe("Besides the in-app list and system notifications, send rank alerts to Slack.");
    expect(deliveryIntro("you@example.com")).toBe("Besides the in-app list and system notifications, send rank alerts to Slack or your inbox.");
  });
});

describe("team sync", () => {
  const status = (over: Partial<SyncStatus>): SyncStatus => ({
    state: "synced",
    workspace: "Low Tide Labs",
    members: [],
    lastSyncedAt: "2026-01-01T10:00:00Z",
    error: null,
    ...over,
  });

  test.each<[Partial<SyncStatus>, string, string]>([
    [{ state: "error", error: "token expired" }, "Needs attention", "token expired"],
    [{ state: "syncing" }, "Syncing", "Last synced 5 min ago"],
    [{}, "Up to date", "Last synced 5 min ago"],
  ])("%o shows %s", (over, tag, help) => {
    expect(syncTag(status(over)).text).toBe(tag);
    expect(syncHelp(status(over), Date.parse("2026-01-01T10:05:00Z"))).toBe(help);
  });

  const newer = "This needs a newer Vantorium engine. It works in the demo and arrives with the next update.";
  test.each([
    [{ code: "unknown_command", message: "" }, true, newer],
    [{ code: "internal", message: "command ext_sync_status not found" }, true, newer],
    [{ code: "internal", message: "Unknown command: ext_sync_status" }, true, newer],
    [{ code: "network_error", message: "offline" }, false, "Vantorium couldn't reach the internet. Check that this computer is online, then try again."],
  ])("%o is an engine without the command: %s", (failure, unknown, text) => {
    expect(isUnknownCommand(failure)).toBe(unknown);
    expect(syncReadFailureText(failure)).toBe(text);
  });
});
