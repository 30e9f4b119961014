import { describe, expect, test } from "vitest";
import type { AiProviderStatus } from "../../api/types";
import { providerToUse } from "../integrations/AiSetupPanel";
import { marketsInEffect, stepMark } from "./steps";

const provider = (id: AiProviderStatus["id"], ready: boolean) => ({ id, name: id, ready }) as AiProviderStatus;

describe("the first-run steps", () => {
  test("a store with no default markets follows the other store as far as it serves them, else starts in the US", () => {
    const googleServes = (store: string, code: string) => store === "apple" || code !== "tw";
    expect(marketsInEffect({}, { apple: [], google: [] })).toEqual({ apple: ["us"], google: ["us"] });
    expect(marketsInEffect({}, { apple: ["gb", "tw"], google: [] }, googleServes)).toEqual({ apple: ["gb", "tw"], google: ["gb"] });
    // Edited lists lead; the untouched store follows them.
    expect(marketsInEffect({ apple: ["de", "tw"] }, { apple: ["gb"], google: [] }, googleServes)).toEqual({ apple: ["de", "tw"], google: ["de"] });
    // A list emptied on purpose stays empty: nothing can be saved then.
    expect(marketsInEffect({ apple: [] }, { apple: ["gb"], google: ["gb"] })).toEqual({ apple: [], google: ["gb"] });
    expect(marketsInEffect({}, { apple: ["tw"], google: [] }, googleServes)).toEqual({ apple: ["tw"], google: ["us"] });
  });

  test("a step left without its work reads as skipped, one never visited as neither", () => {
    const left = new Set([0, 2]);
    expect([0, 1, 2, 3].map((i) => stepMark(i, 3, left, i === 0))).toEqual(["done", null, "skipped", null]);
    // The current step is never marked.
    expect(stepMark(1, 1, left, true)).toBe(null);
  });

  test("the first ready provider goes into use only while none is", () => {
    const list = [provider("codex", false), provider("claude_code", true), provider("ollama", true)];
    expect(providerToUse(list, null)?.id).toBe("claude_code");
    expect(providerToUse(list, "ollama")).toBe(null);
    expect(providerToUse([provider("codex", false)], null)).toBe(null);
    expect(providerToUse(undefined, null)).toBe(null);
  });
});
