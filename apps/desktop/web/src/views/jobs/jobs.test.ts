import { describe, expect, test } from "vitest";
import type { JobStatus } from "../../api/types";
import { lastFailure, newlyFailed } from "./failedJobs";
import { jobMeta, jobProgressText, pauseText, retryAction } from "./jobs";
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
