import { describe, expect, test } from "vitest";
import type { AlertChannels } from "../../api/types";
import { deliveryDraftChanged, slackHelp } from "./delivery";
import { numberToSave, settingsTab } from "./settingsTabs";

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
    expect(settingsTab("team").id).toBe("general");
    expect(settingsTab("updates").id).toBe("general");
    expect(settingsTab("markets").id).toBe("markets");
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
      "An incoming-webhook URL from your Slack workspace. It's kept in your system keychain.",
    );
  });
});
