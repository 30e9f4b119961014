import { beforeEach, describe, expect, test } from "vitest";
import { initialUi, uiStore } from "../state/uiStore";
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
  // The engine's messages are written for people and are shown; the page words
  // only the two fixed codes and the technical messages, whose raw text stays
  // behind "Details".
  test.each([
    // [name, error, shown, detail]
    ["a refused webhook", { code: "invalid_input", message: "That isn't a Slack incoming-webhook URL (https://hooks.slack.com/services/…)." }, "That isn't a Slack incoming-webhook URL (https://hooks.slack.com/services/…).", null],
    ["a refused bucket", { code: "invalid_input", message: "Only Google Play apps use a reports bucket." }, "Only Google Play apps use a reports bucket.", null],
    ["a short engine message reads as a sentence", { code: "invalid_input", message: "pick between 1 and 4 core phrases" }, "Pick between 1 and 4 core phrases.", null],
    ["a quoted start is kept", { code: "conflict", message: '"study timer" is already tracked' }, '"study timer" is already tracked.', null],
    ["something gone", { code: "not_found", message: "option opt-9 not found" }, "Option opt-9 not found.", null],
    ["an AI agent's state", { code: "ai_error", message: "Codex isn't signed in.", aiKind: "not_signed_in", action: "setup_ai" }, "Codex isn't signed in.", null],
    ["no AI provider", { code: "ai_not_configured", message: "No AI provider is set up. Choose one in Settings › AI.", action: "setup_ai" }, "No AI provider is set up. Choose one in Settings › AI.", null],
    ["a transport failure", { code: "network_error", message: "transport error: Could not resolve host: itunes.apple.com" }, /couldn't reach the internet/, "transport error: Could not resolve host: itunes.apple.com"],
    ["a component's own input wording", { code: "invalid_input", message: "invalid input: 'x': relative URL without a base" }, /couldn't use what was entered/, "invalid input: 'x': relative URL without a base"],
    ["a refused console key", { code: "console_error", message: "App Store Connect rejected the API key (401). Check issuer ID, key ID and that the key is not revoked.", action: "replace_key" }, "App Store Connect rejected the API key (401). Check issuer ID, key ID and that the key is not revoked.", null],
    ["not approved, whatever it says", { code: "not_approved", message: "user said no" }, "Publish wasn't approved in the confirmation dialog, so nothing was sent to the store.", "user said no"],
    ["a path an agent may not use", { code: "path_not_allowed", message: "/etc/passwd is outside the allowed folders" }, "That file isn't allowed: agents may only use import or key files in your Downloads, Desktop or Documents folder.", "/etc/passwd is outside the allowed folders"],
    ["a command the program lacks", { code: "unknown_command", message: "Command get_creative not found" }, newerEngineText, "Command get_creative not found"],
    ["inside the program", { code: "internal", message: "http client: invalid proxy" }, /inside Vantorium/, "http client: invalid proxy"],
    ["the database", { code: "storage_error", message: "database is locked" }, /couldn't save or read its data/, "database is locked"],
    ["a store's transport", { code: "store_error", message: "transport error: Could not resolve host: itunes.apple.com" }, /store answered with an error/, "transport error: Could not resolve host: itunes.apple.com"],
    ["the keyring library", { code: "secret_store_error", message: "keychain error: org.freedesktop.Secret.Error.IsLocked" }, /system keyring/, "keychain error: org.freedesktop.Secret.Error.IsLocked"],
    ["a console's API wording", { code: "console_error", message: "App Store Connect API error 500: upstream" }, /store console answered/, "App Store Connect API error 500: upstream"],
    ["a popularity platform's wording", { code: "popularity_error", message: "upstream error 400: {\"error\":\"bad\"}" }, /popularity source refused/, 'upstream error 400: {"error":"bad"}'],
    ["a throttle", { code: "rate_limited", message: "blocked by remote (HTTP 429); pause for 30s" }, /slow down/, "blocked by remote (HTTP 429); pause for 30s"],
    ["the updater's transport", { code: "update_failed", message: "update check failed: transport error: x" }, /update couldn't be checked/, "update check failed: transport error: x"],
    [
      "the validator's path",
      { code: "ai_error", aiKind: "invalid_output", message: "Codex returned an incomplete answer, even after asking it to fix it. Missing or invalid: at /options/1/draft/subtitle: must be at most 30 characters long, found 31." },
      "The AI's draft broke a store limit: the subtitle is longer than 30 characters. Try again.",
      "Codex returned an incomplete answer, even after asking it to fix it. Missing or invalid: at /options/1/draft/subtitle: must be at most 30 characters long, found 31.",
    ],
    ["stopped work", { code: "cancelled", message: "stopped" }, /stopped before it finished/, null],
    ["an empty message", { code: "invalid_input", message: " " }, /couldn't use what was entered/, null],
  ] as const)("friendlyMessage: %s", (_name, error, shown, detail) => {
    const text = friendlyMessage(error);
    if (typeof shown === "string") expect(text).toBe(shown);
    else expect(text).toMatch(shown);
    expect(errorDetail(error)).toBe(detail);
    // Technical words never reach the sentence.
    if (detail !== null) expect(text).not.toContain(detail);
  });
});

test("a view's own words keep the engine's behind Details", () => {
  const refused = { code: "popularity_error", message: "authentication failed: invalid_client" } as const;
  expect(errorDetail(refused, "Apple Ads didn't accept these details.")).toBe("authentication failed: invalid_client");
  const reason = { code: "invalid_input", message: "Apple Ads org id must be a number" } as const;
  expect(errorDetail(reason, "Couldn't connect.")).toBe("Apple Ads org id must be a number");
  expect(errorDetail(reason, friendlyMessage(reason))).toBeNull();
});

describe("AI answers in words", () => {
  const refused = (problems: string) => `Claude Code returned an incomplete answer, even after asking it to fix it. Missing or invalid: ${problems}.`;
  test.each([
    ["a validator length bound", "at /options/1/draft/subtitle: must be at most 30 characters long, found 31", "The AI's draft broke a store limit: the subtitle is longer than 30 characters. Try again."],
    ["the keyword field", "at /options/0/draft/keywords: must be at most 100 characters long, found 104; at /rationale: expected a string, found null", "The AI's draft broke a store limit: the keyword field is longer than 100 characters. Try again."],
    ["a listing check", "option 2: subtitle is 34 characters (max 30)", "The AI's draft broke a store limit: the subtitle is longer than 30 characters. Try again."],
    ["the copy check", "the full description is 4001 characters (max 4000)", "The AI's draft broke a store limit: the full description is longer than 4000 characters. Try again."],
    ["a caption", "caption 3 is over 60 characters", "The AI's draft broke a store limit: the caption is longer than 60 characters. Try again."],
    ["an event text", "event.short_description is over 50 characters", "The AI's draft broke a store limit: the short description is longer than 50 characters. Try again."],
    ["stuffing", '"focus timer" appears 9 times (6.0% of the words): keyword stuffing; keep it under 3%', "The AI's draft repeats “focus timer” so often that stores may treat it as keyword stuffing. Try again."],
    ["the brand", 'option 1: title must keep the brand "Tidepool"', "The AI's draft left your brand “Tidepool” out of the title. Try again."],
    ["a store word", 'option 1: "iphone" is not allowed in the title', "The AI's draft put “iphone” in the title, which the store doesn't allow. Try again."],
    ["too few items, later a length", "at /sets/1/candidates: must have at least 2 items, found 1; at /sets/0/candidates/0/title: must be at most 30 characters long, found 40", "The AI's draft broke a store limit: the title is longer than 30 characters. Try again."],
    ["only shape problems", "at /sets/1/candidates: must have at least 2 items, found 1 (+2 more)", "The AI's answer was incomplete or didn't follow the request. Try again."],
  ])("%s", (_name, problems, want) => {
    const text = friendlyMessage({ code: "ai_error", aiKind: "invalid_output", message: refused(problems) });
    expect(text).toBe(want);
    expect(text).not.toMatch(/\/|must be at/);
  });

  test("an answer without listed problems", () => {
    expect(friendlyMessage({ code: "ai_error", aiKind: "invalid_output", message: "Codex returned an answer we couldn't use, even after asking it to fix it." })).toBe(
      "The AI's answer was incomplete or didn't follow the request. Try again.",
    );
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
