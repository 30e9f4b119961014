import { describe, expect, test } from "vitest";
import { errorDetail } from "../../api/errors";
import { isTerminalStep } from "../../api/pageTypes";
import type { AiProviderStatus, ApiError } from "../../api/types";
import { fixHint, readyText } from "./AiSetupPanel";
import { checkAppleAds, checkGoogleAds, connectFailureText, holdsPrivateKey, readPopularityCsv, type GoogleAdsFields } from "./popularityForms";
import { unservedText } from "./unservedMarkets";

const google: GoogleAdsFields = {
  developerToken: "dev",
  customerId: "123-456-7890",
  oauthClientId: "id",
  oauthClientSecret: "secret",
  refreshToken: "refresh",
  loginCustomerId: "",
};

describe("the Google Ads form's checks", () => {
  test.each<[string, Partial<GoogleAdsFields>, unknown]>([
    ["both hyphens", {}, { customerId: "1234567890" }],
    ["a hyphen after the third digit only", { customerId: " 123-4567890 " }, { customerId: "1234567890" }],
    ["a manager id without hyphens", { loginCustomerId: "111-222-3333" }, { loginCustomerId: "1112223333" }],
  ])("%s is sent as ten digits", (_, change, sent) => {
    const checked = checkGoogleAds({ ...google, ...change });
    expect(checked).toEqual({ credentials: expect.objectContaining(sent) });
    if ("credentials" in checked && !change.loginCustomerId) expect(checked.credentials).not.toHaveProperty("loginCustomerId");
  });

  test.each<[string, Partial<GoogleAdsFields>, string]>([
    ["a hyphen after the second digit", { customerId: "12-3456-7890" }, "Customer ID is the 10-digit number at the top of Google Ads, like 123-456-7890."],
    [
      "every field empty (the customer id comes first)",
      { developerToken: "", customerId: "", oauthClientId: "", oauthClientSecret: "", refreshToken: "" },
      "Customer ID is the 10-digit number at the top of Google Ads, like 123-456-7890.",
    ],
    ["a short manager id", { loginCustomerId: "123" }, "Manager account ID is a 10-digit number, like 123-456-7890."],
    ["blank secrets", { oauthClientSecret: " ", refreshToken: "" }, "Fill in refreshToken, oauthClientSecret."],
  ])("%s is refused", (_, change, error) => {
    expect(checkGoogleAds({ ...google, ...change })).toEqual({ error });
  });
});

describe("the Apple Ads form's checks", () => {
  const pem = "-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----";
  test("only the organisation id filled lists the three required keys; no key file comes next", () => {
    expect(checkAppleAds({ clientId: "", teamId: " ", keyId: "", orgId: "42" }, pem)).toEqual({ error: "Fill in clientId, teamId, keyId." });
    expect(checkAppleAds({ clientId: "a", teamId: "b", keyId: "c", orgId: "" }, null)).toEqual({
      error: "Drop the private key you uploaded to Apple Ads.",
    });
  });
  test("an empty organisation id is not sent, a filled one is trimmed", () => {
    const fields = { clientId: "SEARCHADS.a", teamId: "SEARCHADS.b", keyId: "k", orgId: "  " };
    expect(checkAppleAds(fields, pem)).toEqual({
      credentials: { source: "apple_ads", clientId: "SEARCHADS.a", teamId: "SEARCHADS.b", keyId: "k", privateKeyPem: pem },
    });
    expect(checkAppleAds({ ...fields, orgId: " 77 " }, pem)).toEqual({ credentials: expect.objectContaining({ orgId: "77" }) });
  });
  test.each([
    ["-----BEGIN PRIVATE KEY-----\nx", true],
    ["-----BEGIN EC PRIVATE KEY-----\nx", true],
    ["-----BEGIN PUBLIC KEY-----\nx", false],
    ["hello", false],
  ])("private-key header of %j: %s", (text, holds) => expect(holdsPrivateKey(text)).toBe(holds));
});

describe("an engine failure of a popularity connect", () => {
  test.each<[ApiError, string]>([
    [
      { code: "popularity_error", message: "authentication failed: invalid_client", action: "replace_key" },
      "Apple Ads didn't accept these details. Check them against your account, then connect again.",
    ],
    [{ code: "invalid_input", message: "invalid input: orgId must be numeric" }, "Couldn't connect. Check the details and try again."],
    [{ code: "rate_limited", message: "rate limited (retry after None)" }, "Apple Ads is asking us to slow down. Wait a few minutes, then connect again."],
    [{ code: "network_error", message: "network error: timed out" }, "Vantorium couldn't reach the internet. Check that this computer is online, then try again."],
  ])("%o reads as a sentence; the engine's words are only its details", (error, text) => {
    expect(connectFailureText(error, "Apple Ads")).toBe(text);
    expect(errorDetail(error, text)).toBe(error.message);
  });

  test("the engine's own reason is the text, with nothing behind Details", () => {
    const error: ApiError = { code: "invalid_input", message: "Apple Ads org id must be a number" };
    const text = connectFailureText(error, "Apple Ads");
    expect(text).toBe("Apple Ads org id must be a number.");
    expect(errorDetail(error, text)).toBeNull();
  });
});

describe("the popularity CSV", () => {
  test.each<[string, string, unknown]>([
    ["Phrase and Popularity", " Phrase ,Popularity\nsleep,40\n", { rows: 1 }],
    ["a header and three rows with blank lines", "keyword,popularity\na,1\n\nb,2\n\nc,3\n\n", { rows: 3 }],
    ["only word and score", "word,score\na,1\n", { error: 'pop.csv needs a "keyword" column in the first row.' }],
    ["an empty file", "", { error: 'pop.csv needs a "keyword" column in the first row.' }],
  ])("%s", (_, text, read) => expect(readPopularityCsv("pop.csv", text)).toEqual(read));
});

describe("the AI provider card's texts", () => {
  test.each([
    [1234, "Ready · 1.2s reply"],
    [0, "Ready"],
    [null, "Ready"],
  ])("a reply time of %s ms reads %j", (ms, text) => expect(readyText(ms)).toBe(text));
  test.each([
    ["install", true],
    ["sign_in", true],
    ["finish", true],
    ["pull_model", false],
    [3, false],
  ])("%j runs in a terminal: %s", (id, runs) => expect(isTerminalStep(id)).toBe(runs));
});

describe("the fix hint after an AI error", () => {
  const copy = (path: string) => ({ path, version: "1.0.0", source: "path" as const, active: false });
  const claude = (installations: number, install: string | null): AiProviderStatus => ({
    id: "claude_code",
    name: "Claude Code",
    installed: true,
    signedIn: true,
    ready: true,
    version: "1.0.0",
    models: ["sonnet"],
    model: "sonnet",
    latencyMs: null,
    error: null,
    installations: Array.from({ length: installations }, (_, i) => copy(`/bin/claude${i}`)),
    steps: [{ id: "install", title: "Install", command: install, done: true }],
  });
  const cmd = "npm install -g @anthropic-ai/claude-code";
  const old = "This copy of Claude Code is too old for the selected model.";
  test.each<[string, AiProviderStatus, "model" | "version", { text: string; command: string | null }]>([
    ["a model", claude(1, cmd), "model", { text: "The selected model isn't available in your Claude Code account or plan. Pick another model below.", command: null }],
    ["two copies and an install command", claude(2, cmd), "version", { text: `${old} Pick a newer installed copy below, or update it:`, command: cmd }],
    ["one copy and an install command", claude(1, cmd), "version", { text: `${old} Update it:`, command: cmd }],
    ["two copies, no install command", claude(2, null), "version", { text: `${old} Pick a newer installed copy below.`, command: null }],
  ])("%s", (_, provider, focus, hint) => expect(fixHint(provider, focus)).toEqual(hint));
});

describe("markets a popularity source does not serve", () => {
  test.each<[string, Parameters<typeof unservedText>[0], string | null]>([
    ["none", [], null],
    ["one", [{ store: "apple", country: "ve" }], "Not available for App Store VE. Phrases there get no popularity from this source."],
    [
      "grouped by store in the order given",
      [
        { store: "google", country: "ve" },
        { store: "apple", country: "uy" },
        { store: "google", country: "kr" },
      ],
      "Not available for Google Play VE, KR and App Store UY. Phrases there get no popularity from this source.",
    ],
  ])("%s", (_, markets, text) => {
    expect(unservedText(markets)).toBe(text);
  });
});
