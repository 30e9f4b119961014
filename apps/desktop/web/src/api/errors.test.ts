import { beforeEach, describe, expect, test } from "vitest";
import { initialUi, uiStore } from "../frame/uiStore";
import { errorActionButton } from "./errorActionButton";
import { errorDetail, friendlyMessage, newerEngineText, normalizeError } from "./errors";
import { isAllowedLink } from "./links";

describe("normalizeError", () => {
  test.each([
    ["an ApiError object", { code: "invalid_input", message: "Paste a link." }, { code: "invalid_input", message: "Paste a link." }],
    [
      "keeps the action and the AI failure's kind",
      { code: "ai_error", message: "Set up AI.", action: "setup_ai", aiKind: "not_signed_in", extra: 1 },
      { code: "ai_error", message: "Set up AI.", action: "setup_ai", aiKind: "not_signed_in" },
    ],
    [
      "a refusal of the window's layer",
      { code: "unknown_command", message: "Command get_creative not found" },
      { code: "unknown_command", message: "Command get_creative not found" },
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
    ["a command the program lacks", { code: "unknown_command", message: "Command get_creative not found" }, newerEngineText],
    ["a library's words never reach the page", { code: "network_error", message: "transport error: Could not resolve host: itunes.apple.com" }, /couldn't reach the internet.*online/],
    ["the engine's words never reach the page", { code: "invalid_input", message: "relative URL without a base" }, /couldn't use what was entered/],
    ["an action this build lacks", { code: "unsupported", message: '"export_data" is not supported in this build yet' }, /isn't available in this version/],
    ["an AI failure by its kind", { code: "ai_error", message: "exit 1", aiKind: "not_signed_in" }, /isn't signed in/],
    ["an AI action without a provider", { code: "ai_not_configured", message: "No AI provider is set up. Choose one in Settings › AI.", action: "setup_ai" }, /needs AI/],
    ["an AI failure without a kind", { code: "ai_error", message: "exit 1" }, /didn't finish the task/],
    ["text alone decides nothing", { code: "internal", message: "Command get_creative not found" }, /inside Vantorium/],
  ] as const)("friendlyMessage: %s", (_name, error, want) => {
    const text = friendlyMessage(error);
    if (typeof want === "string") expect(text).toBe(want);
    else expect(text).toMatch(want);
    // The raw words stay available for support, never as the sentence.
    expect(text).not.toContain(error.message);
    expect(errorDetail(error)).toBe(error.message);
  });

  test("no details when the message is empty or the sentence itself", () => {
    expect(errorDetail({ code: "internal", message: " " })).toBeNull();
    expect(errorDetail({ code: "unknown_command", message: newerEngineText })).toBeNull();
  });
});

describe("errorActionButton", () => {
  beforeEach(() => uiStore.setState({ ...initialUi, view: "rankings" }));

  test.each([
    ["model not on the plan", "model_unavailable", "Pick another model", "model"],
    ["agent too old", "update_required", "Pick another version", "version"],
    ["any other AI set-up error", "not_signed_in", "Set up AI", null],
  ] as const)("setup_ai: %s", (_name, aiKind, label, focus) => {
    // The kind decides, whatever the message says.
    const button = errorActionButton({ code: "ai_error", message: "isn't available in your plan", action: "setup_ai", aiKind });
    expect(button?.label).toBe(label);
    button?.run();
    expect(uiStore.getState()).toMatchObject({ view: "settings", settingsTab: "ai", aiFocus: focus });
  });

  test("connect_console opens the consoles settings", () => {
    const button = errorActionButton({ code: "console_error", message: "x", action: "connect_console" });
    expect(button?.label).toBe("Connect console");
    button?.run();
    expect(uiStore.getState()).toMatchObject({ view: "settings", settingsTab: "consoles", aiFocus: null });
  });

  test("no action, or one the page does not act on, has no button", () => {
    expect(errorActionButton({ code: "internal", message: "y" })).toBeNull();
    expect(errorActionButton({ code: "console_error", message: "y", action: "replace_key" })).toBeNull();
  });
});

describe("isAllowedLink", () => {
  test.each([
    ["https to an allowed host", "https://apps.apple.com/us/app/id1", true],
    ["a subdomain", "https://docs.github.com/en", true],
    ["the service's own host", "https://api.vantorium.com/status", true],
    ["upper-case host", "https://OLLAMA.com/download", true],
    ["plain http", "http://apps.apple.com/us/app/id1", false],
    ["a user name", "https://me@github.com/", false],
    ["a password", "https://me:pw@github.com/", false],
    ["a host that only ends with an allowed name", "https://evilgithub.com/", false],
    ["an unknown host", "https://example.com/", false],
    ["not a URL", "github.com", false],
  ])("%s", (_name, url, want) => expect(isAllowedLink(url)).toBe(want));
});
