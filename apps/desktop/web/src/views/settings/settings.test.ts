import { describe, expect, test } from "vitest";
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
