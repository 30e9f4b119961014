import { beforeEach, describe, expect, test } from "vitest";
import { initialUi, uiStore } from "../frame/uiStore";
import { errorActionButton } from "./errorActionButton";
import { commandFailureText, fixedTexts, friendlyMessage, newerEngineText, normalizeError } from "./errors";
import { isAllowedLink } from "./links";

describe("normalizeError", () => {
  test.each([
    ["an ApiError object", { code: "bad_link", message: "Paste a link." }, { code: "bad_link", message: "Paste a link." }],
    [
      "keeps the action",
      { code: "ai_not_ready", message: "Set up AI.", action: "setup_ai", extra: 1 },
      { code: "ai_not_ready", message: "Set up AI.", action: "setup_ai" },
    ],
    ["JSON text of an error", '{"code":"not_found","message":"Gone."}', { code: "not_found", message: "Gone." }],
    ["plain text", "command get_foo not found", { code: "internal", message: "command get_foo not found" }],
    ["JSON text without code", '{"message":"x"}', { code: "internal", message: '{"message":"x"}' }],
    ["numeric code", { code: 7, message: "x" }, { code: "internal", message: "Something went wrong." }],
    ["an Error", new Error("boom"), { code: "internal", message: "boom" }],
    ["an Error without message", new Error(""), { code: "internal", message: "Something went wrong." }],
    ["nothing", undefined, { code: "internal", message: "Something went wrong." }],
  ])("%s", (_name, failure, want) => expect(normalizeError(failure)).toEqual(want));
});

describe("texts shown for errors", () => {
  test.each([
    ["not_approved has a fixed text", { code: "not_approved", message: "declined" }, fixedTexts.notApproved],
    ["path_not_allowed has a fixed text", { code: "path_not_allowed", message: "no" }, fixedTexts.pathNotAllowed],
    ["others show their message", { code: "bad_link", message: "Paste a link." }, "Paste a link."],
  ])("friendlyMessage: %s", (_name, error, want) => expect(friendlyMessage(error)).toBe(want));

  test.each([
    ["unknown_command", { code: "unknown_command", message: "x" }, newerEngineText],
    ["command … not found", { code: "internal", message: "Command get_creative not found" }, newerEngineText],
    ["unknown command", { code: "internal", message: "Unknown command: ext_sync" }, newerEngineText],
    ["not found before command", { code: "internal", message: "not found: command" }, "not found: command"],
    ["another error", { code: "not_approved", message: "x" }, fixedTexts.notApproved],
  ])("commandFailureText: %s", (_name, error, want) => expect(commandFailureText(error)).toBe(want));
});

describe("errorActionButton", () => {
  beforeEach(() => uiStore.setState({ ...initialUi, view: "rankings" }));

  test.each([
    ["model not on the plan", "Opus isn't available in your Claude account or plan.", "Pick another model", "model"],
    ["agent too old", "This Claude Code is too old for the selected model.", "Pick another version", "version"],
    ["any other AI set-up error", "Claude Code isn't signed in.", "Set up AI", null],
  ])("setup_ai: %s", (_name, message, label, focus) => {
    const button = errorActionButton({ code: "ai_not_ready", message, action: "setup_ai" });
    expect(button?.label).toBe(label);
    button?.run();
    expect(uiStore.getState()).toMatchObject({ view: "settings", settingsTab: "ai", aiFocus: focus });
  });

  test("connect_console opens the consoles settings", () => {
    const button = errorActionButton({ code: "no_console", message: "x", action: "connect_console" });
    expect(button?.label).toBe("Connect console");
    button?.run();
    expect(uiStore.getState()).toMatchObject({ view: "settings", settingsTab: "consoles", aiFocus: null });
  });

  test("no action, or one the page does not act on, has no button", () => {
    expect(errorActionButton({ code: "x", message: "y" })).toBeNull();
    expect(errorActionButton({ code: "x", message: "y", action: "replace_key" })).toBeNull();
  });
});

describe("isAllowedLink", () => {
  test.each([
    ["https to an allowed host", "https://apps.apple.com/us/app/id1", true],
    ["a subdomain", "https://docs.github.com/en", true],
    ["upper-case host", "https://OLLAMA.com/download", true],
    ["plain http", "http://apps.apple.com/us/app/id1", false],
    ["a user name", "https://me@github.com/", false],
    ["a password", "https://me:pw@github.com/", false],
    ["a host that only ends with an allowed name", "https://evilgithub.com/", false],
    ["an unknown host", "https://example.com/", false],
    ["not a URL", "github.com", false],
  ])("%s", (_name, url, want) => expect(isAllowedLink(url)).toBe(want));
});
