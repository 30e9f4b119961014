import { describe, expect, test } from "vitest";
import type { JobKind, JobStatus, OptimizerState } from "../../api/types";
import { lastFailure, newlyFailed } from "./failedJobs";
import { failureTexts, jobFailure, jobMeta, jobProgressText, pauseText, retryAction } from "./jobs";
import { testJob as job } from "./testJob";

const NOW = Date.parse("2026-03-02T12:00:00Z");

describe("a job's lines", () => {
  test.each([
    ["queued with an estimate", job({ status: "queued", etaSeconds: 120 }), "0/40 · about 2 min once started"],
    ["queued without one", job({ status: "queued" }), "0/40"],
    ["running without an estimate", job({ done: 3 }), "3/40 · estimating\u2026"],
    ["running", job({ done: 3, etaSeconds: 30 }), "3/40 · 30s left"],
    ["failed", job({ status: "failed", done: 3 }), "3/40"],
  ])("progress: %s", (_name, j, want) => expect(jobProgressText(j)).toBe(want));

  test.each([
    ["a manual job of a known project", job({}), "Tidepool", "Running · Tidepool"],
    ["a scheduled, finished job", job({ status: "failed", manual: false, finishedAt: "2026-03-02T11:55:00Z" }), "Tidepool", "Failed · Tidepool · scheduled · 5 min ago"],
    ["a removed project's job", job({ status: "stopped" }), null, "Stopped"],
  ])("meta: %s", (_name, j, name, want) => expect(jobMeta(j, name, NOW)).toBe(want));

  test("the pause line shows only while the job is active", () => {
    const paused = job({ pausedUntil: "2026-03-02T12:30:00Z" });
    expect(pauseText(paused)).toMatch(/^The store is slowing us down\. Resumes by itself at \d\d:\d\d\.$/);
    expect(pauseText({ ...paused, status: "done" })).toBeNull();
  });
});

describe("retry", () => {
  test.each([
    ["a failed check, forced", job({ status: "failed" }), { type: "check.run", projectId: "p1", force: true }],
    ["a stopped popularity fetch", job({ kind: "popularity", status: "stopped" }), { type: "popularity.fetch", projectId: "p1" }],
    ["a failed resync", job({ kind: "resync", status: "failed" }), { type: "project.resync", id: "p1" }],
    ["a failed import", job({ kind: "import", status: "failed" }), null],
    ["a running check", job({}), null],
    ["a failed check without a project", job({ status: "failed", projectId: null }), null],
  ])("%s", (_name, j, want) => expect(retryAction(j)).toEqual(want));
});

describe("a failed AI job", () => {
  const studio = (over: Partial<OptimizerState>) => ({ projectId: "p1", mainLocale: "de-DE", localizeScope: "all", lastError: null, ...over }) as unknown as OptimizerState;
  const drafting = job({ kind: "optimizer", label: "Drafting listing · Tidepool", status: "failed" });
  const localizing = job({ kind: "optimizer", label: "Localizing listing · Tidepool", status: "failed" });
  test.each([
    ["drafting runs again in its language", drafting, studio({}), { type: "optimizer.start", projectId: "p1", locale: "de-DE" }],
    ["more options run again", drafting, studio({ lastError: { kind: "more", message: "x", at: "2026-03-02T11:00:00Z" } }), { type: "optimizer.more", projectId: "p1", count: 2 }],
    ["a localization finishes what is left", localizing, studio({}), { type: "optimizer.localize", projectId: "p1", remaining: true, scope: "all" }],
    ["another project's studio", drafting, studio({ projectId: "p2" }), null],
    ["no studio read yet", drafting, undefined, null],
  ] as const)("retry: %s", (_name, j, optimizer, want) => expect(retryAction(j, optimizer)).toEqual(want));

  const refused = "Codex returned an incomplete answer, even after asking it to fix it. Missing or invalid: at /options/1/draft/subtitle: must be at most 30 characters long, found 31.";
  test.each([
    ["a refused answer, in words", job({ kind: "optimizer", error: refused }), "The AI's draft broke a store limit: the subtitle is longer than 30 characters. Try again."],
    ["the AI client's own words", job({ kind: "brainstorm", error: "Codex took too long to answer." }), "Codex took too long to answer."],
    ["the AI set-up is the cause", job({ kind: "assistant", error: "Codex isn't signed in." }), "The assistant couldn't finish. Check the AI set-up in Settings, then ask again."],
    ["the database under an AI job", job({ kind: "suggest", error: "database error: disk I/O error" }), failureTexts.suggest],
  ] as const)("text: %s", (_name, j, want) => {
    const { text, detail } = jobFailure(j);
    expect(text).toBe(want);
    // The raw words go behind Details only where something else is shown.
    expect(detail).toBe(text === j.error ? null : j.error);
  });
});

describe("a failed job's reason", () => {
  const failed = (kind: JobKind, error: string | null) => job({ kind, status: "failed", error });
  const locales = "Some locales failed: de-DE: App Store Connect API error 409: The subtitle can't contain the word “free”.";
  // The engine's sentences are shown as they are, with nothing behind Details.
  test.each([
    ["no popularity source", failed("popularity", "Connect Apple Ads or Google Ads (or import a file) first."), "Connect Apple Ads or Google Ads (or import a file) first."],
    ["a publish refused for a field", failed("publish", locales), locales],
    ["a store that kept throttling", failed("check", "The store keeps throttling requests: blocked by remote (HTTP 429); pause for 30s"), "The store keeps throttling requests: blocked by remote (HTTP 429); pause for 30s."],
    ["a short engine message", failed("import", "cannot read /home/me/keywords.csv: No such file or directory"), "Cannot read /home/me/keywords.csv: No such file or directory."],
    ["a file too big to import", failed("import", "/home/me/big.csv is too large (20971521 bytes, max 20971520)"), "/home/me/big.csv is too large (20971521 bytes, max 20971520)."],
  ] as const)("the engine's own: %s", (_name, j, want) => expect(jobFailure(j)).toEqual({ text: want, detail: null }));

  // Technical texts get the kind's sentence; their words go behind Details.
  test.each([
    ["a transport failure", "check", "transport error: Could not resolve host: itunes.apple.com"],
    ["a store the engine couldn't reach", "resync", "could not reach App Store: transport error: Could not resolve host: itunes.apple.com"],
    ["an HTTP status", "resync", "HTTP 503 from https://itunes.apple.com/lookup?id=1"],
    ["a search the store doesn't answer", "check", "not found: focus timer"],
    ["a store page changed", "resync", "App Store response structure changed (search): no results array"],
    ["a request that timed out", "check", "request timed out: Operation timed out after 30000 milliseconds"],
    ["the database", "import", "database error: CHECK constraint failed: length(trim(label)) BETWEEN 1 AND 200"],
    ["the database's lock", "check", "database lock poisoned"],
    ["a popularity source's API", "popularity", "apple_ads: upstream error 500: internal"],
    ["a popularity source's sign-in", "popularity", "google_ads_planner: authentication failed: invalid_grant"],
    ["a console's API", "publish", "App Store Connect API error 500: upstream"],
    ["a console's connection", "publish", "network error: connection reset"],
    ["inside the program", "resync", "the job crashed unexpectedly"],
    ["a payload lost", "check", "job has no payload"],
    ["a reader's own kind", "import", "invalid input: 'x': relative URL without a base"],
  ] as const)("technical: %s", (_name, kind, error) => {
    expect(jobFailure(failed(kind, `  ${error} `))).toEqual({ text: failureTexts[kind], detail: error });
  });

  test("a failure without a reason gets the kind's sentence alone", () => {
    for (const error of [null, "", "  "]) expect(jobFailure(failed("publish", error))).toEqual({ text: failureTexts.publish, detail: null });
  });
});

describe("failures the user is told of", () => {
  const seen = (entries: [string, JobStatus][]) => new Map(entries);

  test("a manual job that failed since the last look, seen before or not", () => {
    const jobs = [
      job({ id: "ran", status: "failed" }),
      job({ id: "unseen", status: "failed" }),
      job({ id: "old", status: "failed" }),
      job({ id: "scheduled", status: "failed", manual: false }),
      job({ id: "ok", status: "done" }),
    ];
    const before = seen([["ran", "running"], ["old", "failed"], ["scheduled", "running"], ["ok", "running"]]);
    expect(newlyFailed(before, jobs).map((j) => j.id)).toEqual(["ran", "unseen"]);
  });

  test("the project's last finished job decides whether its error line shows", () => {
    const failed = job({ id: "f", status: "failed", finishedAt: "2026-03-02T11:00:00Z" });
    const laterDone = job({ id: "d", status: "done", finishedAt: "2026-03-02T11:30:00Z" });
    const none = new Set<string>();
    expect(lastFailure([failed], "p1", ["check"], none)?.id).toBe("f");
    expect(lastFailure([failed, laterDone], "p1", ["check"], none)).toBeNull();
    expect(lastFailure([failed], "p1", ["check"], new Set(["f"]))).toBeNull();
    expect(lastFailure([failed], "p2", ["check"], none)).toBeNull();
    expect(lastFailure([{ ...failed, manual: false }], "p1", ["check"], none)).toBeNull();
  });
});
