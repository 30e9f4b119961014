import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { OptimizerState } from "../../api/types";
import { start, type Demo } from "../demoFixture";
import { analyse } from "./copy";

let demo: Demo;
beforeEach(() => {
  vi.useFakeTimers();
  demo = start({ ready: true });
});
afterEach(() => {
  demo.backend.dispose();
  vi.useRealTimers();
});

const finishJobs = () => {
  for (let i = 0; i < 400 && demo.jobs().some((j) => j.status === "queued" || j.status === "running"); i++) demo.tick();
};
const optimizer = (projectId = "p_tidepool") => demo.backend.invoke("get_optimizer", { projectId }) as Promise<OptimizerState>;

async function drafted(projectId = "p_tidepool"): Promise<OptimizerState> {
  await demo.run({ type: "optimizer.start", projectId, locale: "en-US" });
  finishJobs();
  return optimizer(projectId);
}

async function chosen(projectId = "p_tidepool"): Promise<OptimizerState> {
  const state = await drafted(projectId);
  await demo.run({ type: "optimizer.choose", projectId, optionId: state.options[0].id, corePhrases: ["white noise"] });
  return optimizer(projectId);
}

describe("the studio's simulated optimizer", () => {
  test("a drafting run with the failure marker fails and stays idle; the next drafts options A, B and C", async () => {
    await demo.run({ type: "optimizer.start", projectId: "p_tidepool", locale: "en-US", directions: "calm [FAIL]" });
    finishJobs();
    expect(demo.jobs()[0]).toMatchObject({ status: "failed", error: expect.stringContaining("missing the keyword field") });
    const failed = await optimizer();
    expect(failed).toMatchObject({ step: "idle", options: [], lastError: { kind: "start" } });

    const state = await drafted();
    expect(state.options.map((o) => [o.label, o.recommended])).toEqual([
      ["Option A", true],
      ["Option B", false],
      ["Option C", false],
    ]);
    expect(state).toMatchObject({ step: "options", lastError: null });
  });

  test("more options are kept within five and lettered on", async () => {
    await drafted();
    await demo.run({ type: "optimizer.more", projectId: "p_tidepool", count: 9 });
    finishJobs();
    expect((await optimizer()).options.map((o) => o.label).slice(3)).toEqual(["Option D", "Option E", "Option F", "Option G", "Option H"]);
  });

  test("choosing takes one to four core phrases", async () => {
    const state = await drafted();
    const phrases = state.options[0].phrases.slice(0, 5).map((p) => p.phrase);
    const choose = (corePhrases: string[]) => demo.run({ type: "optimizer.choose", projectId: "p_tidepool", optionId: state.options[0].id, corePhrases });
    await expect(choose(phrases)).rejects.toMatchObject({ message: "Pick between one and four core phrases." });
    await choose(phrases.slice(0, 1));
    expect(await optimizer()).toMatchObject({ step: "chosen", corePhrases: phrases.slice(0, 1) });
  });

  test("Japanese fails the first localisation; finishing the remaining languages writes it, and then does nothing", async () => {
    await chosen();
    await demo.run({ type: "optimizer.localize", projectId: "p_tidepool" });
    finishJobs();
    let state = await optimizer();
    expect(state.failedLocales).toEqual([{ locale: "ja", reason: "Claude Code sent back an empty answer, even after a retry." }]);
    expect(state.lastError?.message).toMatch(/^1 of \d+ languages could not be written: ja \(Claude Code sent back an empty answer/);
    expect(state.locales.filter((l) => l.status === "pending").map((l) => l.locale)).toEqual(["ja"]);
    expect(state.step).toBe("ready");

    await demo.run({ type: "optimizer.localize", projectId: "p_tidepool", remaining: true });
    finishJobs();
    state = await optimizer();
    expect(state.failedLocales).toEqual([]);
    expect(state.lastError).toBeNull();
    expect(state.locales.every((l) => l.status === "ready")).toBe(true);

    const jobs = demo.jobs().length;
    await demo.run({ type: "optimizer.localize", projectId: "p_tidepool", remaining: true });
    expect(demo.jobs()).toHaveLength(jobs);
  });

  test("picking a local phrase marks only it and writes the language again", async () => {
    await chosen();
    await demo.run({ type: "optimizer.localize", projectId: "p_tidepool", locales: ["de-DE"] });
    finishJobs();
    const draft = (await optimizer()).locales[0];
    const group = draft.candidates[0];
    const other = group.options.find((o) => !o.picked && o.score !== null);
    expect(other).toBeDefined();
    await demo.run({ type: "optimizer.locale.pick", projectId: "p_tidepool", locale: "de-DE", keyword: group.keyword, phrase: other!.phrase });
    const picked = (await optimizer()).locales[0].candidates[0].options.filter((o) => o.picked).map((o) => o.phrase);
    expect(picked).toEqual([other!.phrase]);
  });

  test("a Google Play rewrite of promotional text is refused; a rewrite writes long copy marked for publishing", async () => {
    await expect(
      demo.run({ type: "optimizer.copy.rewrite", projectId: "g_trailmark", fields: ["promotional_text"] }),
    ).rejects.toMatchObject({ message: "Google Play listings have no promotional text." });
    await demo.run({ type: "optimizer.copy.rewrite", projectId: "p_tidepool", directions: "warm" });
    finishJobs();
    const { copy } = await optimizer();
    expect(copy.description).toMatch(/^Tidepool brings /);
    expect(copy.description).toContain("Made with you in mind: warm.");
    expect(copy).toMatchObject({ publishDescription: true, publishPromotionalText: true, rationale: "Covers each target phrase once, below the stuffing threshold, following: warm." });
    expect(copy.analysis.map((a) => a.field)).toEqual(["description", "promotional_text"]);
  });

  test("a copy text over its limit is refused and the saved draft stays", async () => {
    await demo.run({ type: "optimizer.copy.set", projectId: "p_tidepool", promotionalText: "Calm nights." });
    await expect(demo.run({ type: "optimizer.copy.set", projectId: "p_tidepool", promotionalText: "z".repeat(171) })).rejects.toMatchObject({
      code: "invalid_input",
      message: "the promotional text is 171 characters (max 170)",
    });
    expect((await optimizer()).copy.promotionalText).toBe("Calm nights.");
  });

  test("drafting needs an AI provider", async () => {
    demo.backend.dispose();
    demo = start();
    await expect(demo.run({ type: "optimizer.start", projectId: "p_tidepool", locale: "en-US" })).rejects.toMatchObject({
      code: "ai_not_configured",
      action: "setup_ai",
    });
  });
});

describe("copy analysis", () => {
  test("two mentions of a two-word phrase in 100 words are 4% and stuffed; six of one word are stuffed", () => {
    const filler = Array.from({ length: 96 }, (_, i) => `word${i}`).join(" ");
    const two = analyse("description", `white noise ${filler} white noise`, "apple", ["white noise"]);
    expect(two.words).toBe(100);
    expect(two.phrases[0]).toMatchObject({ occurrences: 2, density: 4, stuffed: true });
    const long = Array.from({ length: 400 }, (_, i) => `word${i}`);
    for (let i = 0; i < 6; i++) long[i * 50] = "rain";
    expect(analyse("description", long.join(" "), "apple", ["rain"]).phrases[0]).toMatchObject({ occurrences: 6, stuffed: true });
  });

  test("a phrase missing from an indexed description is warned about; plurals count", () => {
    const text = `Offline maps for every hike. ${"Plan the route, pack light and head out early. ".repeat(8)}`;
    const google = analyse("description", text, "google", ["offline map", "trail finder"]);
    expect(google.indexed).toBe(true);
    expect(google.phrases.map((p) => p.occurrences)).toEqual([1, 0]);
    expect(google.warnings).toEqual(['"trail finder" is missing']);
    expect(analyse("description", "Offline maps.", "apple", ["trail finder"]).warnings).toEqual([]);
  });
});
