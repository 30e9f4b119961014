import { describe, expect, test } from "vitest";
import templates from "../../../../../libs/ai/data/prompt_templates.json";
import { isDestructive, slashCommands, suggestionsFor } from "./slashCommands";

describe("slash commands", () => {
  test("the page offers exactly the words the engine expands", () => {
    const engineWords = Object.keys(templates)
      .filter((key) => key.startsWith("assistant.slash.") && key !== "assistant.slash.focus")
      .map((key) => key.slice("assistant.slash.".length))
      .sort();
    expect(slashCommands.map((c) => c.name).sort()).toEqual(engineWords);
  });

  test.each([
    ["/", 7],
    ["/c", 3],
    ["/cl", 1],
    ["/clean now", 0],
    ["hello", 0],
  ])("%s lists %i", (text, count) => expect(suggestionsFor(text, "keywords")).toHaveLength(count));

  test.each([
    ["Hide rain, snow", true],
    ["  remove x", true],
    ["Hidden gems", false],
    ["Add hide", false],
  ])("%s destructive: %s", (label, destructive) => expect(isDestructive(label)).toBe(destructive));
});
