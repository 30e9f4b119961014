import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { AppSummary, Board, CheckEstimate, ImportPreview, LocalizeEstimate, TermDetail } from "../../api/types";
import { start, type Demo } from "../demoFixture";

let demo: Demo;
beforeEach(() => {
  vi.useFakeTimers();
  demo = start();
});
afterEach(() => {
  demo.backend.dispose();
  vi.useRealTimers();
});

const board = (projectId: string) => demo.backend.invoke("get_board", { projectId }) as Promise<Board>;
const cells = (b: Board) => b.sections.flatMap((s) => s.rows.flatMap((r) => Object.values(r.cells)));
const finishJobs = () => {
  for (let i = 0; i < 400 && demo.jobs().some((j) => j.status === "queued" || j.status === "running"); i++) demo.tick();
};

describe("boards", () => {
  test("the same state gives the same board; a check moves only today's ranks", async () => {
    const first = await board("p_tidepool");
    expect(await board("p_tidepool")).toEqual(first);
    await demo.run({ type: "check.run", projectId: "p_tidepool", force: true });
    finishJobs();
    const after = await board("p_tidepool");
    const histories = (b: Board) => cells(b).map((c) => c.history.slice(0, -1));
    expect(histories(after)).toEqual(histories(first));
  });

  test("an idea never ranks and shows no own card", async () => {
    await demo.run({ type: "check.run", projectId: "p_focusnest", force: true });
    finishJobs();
    const b = await board("p_focusnest");
    const checked = cells(b).filter((c) => c.checked);
    expect(checked.length).toBeGreaterThan(0);
    expect(checked.every((c) => c.rank === null && c.verdict !== "unchecked")).toBe(true);
  });

  test("a checked cell has 60 days of history and a top ten holding the own app at its rank", async () => {
    const b = await board("p_tidepool");
    const row = b.sections[0].rows[0];
    const cell = row.cells.us;
    expect(cell.history).toHaveLength(60);
    const term = (await demo.backend.invoke("get_term", { projectId: "p_tidepool", keywordId: row.keywordId, market: "us" })) as TermDetail;
    expect(term.top).toHaveLength(10);
    const mine = term.top.filter((t) => t.isMine).map((t) => t.position);
    expect(mine).toEqual(cell.rank !== null && cell.rank <= 10 ? [cell.rank] : []);
  });
});

describe("search, estimates and imports", () => {
  test.each([
    ["1234567", 1],
    ["sleep", 10],
  ])("searching %s answers %i cards", async (term, count) => {
    const cards = (await demo.backend.invoke("search_store", { store: "apple", term, country: "us" })) as AppSummary[];
    expect(cards).toHaveLength(count);
  });

  test("a word search lists the matching own app first", async () => {
    const cards = (await demo.backend.invoke("search_store", { store: "apple", term: "tidepool", country: "us" })) as AppSummary[];
    expect(cards[0].id).toBe("6447120031");
  });

  test("a forced App Store estimate counts two requests per pair", async () => {
    const e = (await demo.backend.invoke("check_estimate", { projectId: "p_tidepool", markets: ["us", "gb"], force: true })) as CheckEstimate;
    expect(e).toMatchObject({ phrases: 26, cached: 0, requests: 52, etaSeconds: Math.ceil(2.2 * 52) });
  });

  test("an all-languages estimate counts the run's languages, and the run writes each", async () => {
    demo.backend.dispose();
    demo = start({ ready: true });
    const estimate = () => demo.backend.invoke("localize_estimate", { projectId: "p_tidepool", scope: "all" }) as Promise<LocalizeEstimate>;
    // Nothing is chosen yet: nothing to localise.
    expect((await estimate()).locales).toBe(0);
    await demo.run({ type: "optimizer.start", projectId: "p_tidepool", locale: "en-US" });
    finishJobs();
    const optionId = demo.backend.peek().optimizers.p_tidepool.options[0].id;
    await demo.run({ type: "optimizer.choose", projectId: "p_tidepool", optionId, corePhrases: ["white noise"] });
    const e = await estimate();
    // Every App Store listing language but the main one.
    expect(e).toMatchObject({ locales: 49, parallel: 2, cached: 0 });
    expect(e.newLocales).toBeGreaterThan(0);
    expect(e.aiCalls).toBeGreaterThan(e.locales);
    expect(e.requests).toBe(e.phrases * 2);
    await demo.run({ type: "optimizer.localize", projectId: "p_tidepool", scope: "all" });
    expect(demo.backend.peek().jobs[0]).toMatchObject({ kind: "optimizer", label: "Localizing listing \u00b7 Tidepool: Sleep Sounds", total: e.locales });
  });

  test("a CSV without a keyword column is refused", async () => {
    await expect(demo.backend.invoke("import_preview", { fileName: "list.csv", content: "name\nx\n", format: "csv" })).rejects.toEqual({
      code: "invalid_input",
      message: 'list.csv needs a "keyword" column in the first row.',
    });
  });

  test("a previewed file imports its new phrases; one never previewed adds nothing", async () => {
    const preview = (await demo.backend.invoke("import_preview", {
      fileName: "mine.csv",
      content: "Keyword,Country\nNight  Rain,us\n,us\nsleep sounds,gb\n",
      format: "csv",
    })) as ImportPreview;
    expect(preview).toMatchObject({ rows: 3, keywords: ["Night  Rain", "sleep sounds"], countries: ["us", "gb"], skipped: 1 });
    const labels = () => demo.backend.peek().keywords.filter((k) => k.projectId === "p_ledgerly").map((k) => k.label);
    const before = labels();
    await demo.run({ type: "import.file", path: "/tmp/unseen.csv", format: "csv", projectId: "p_ledgerly" });
    finishJobs();
    expect(labels()).toEqual(before);
    await demo.run({ type: "import.file", path: "/home/me/mine.csv", format: "csv", projectId: "p_ledgerly" });
    finishJobs();
    expect(labels()).toEqual([...before, "night rain", "sleep sounds"]);
  });
});

describe("exports", () => {
  test("the checksum matches the zip standard's", async () => {
    const { crc32 } = await import("./zip");
    expect(crc32(new TextEncoder().encode("hello"))).toBe(0x3610a686);
  });

  test("an xlsx export is a base64 zip of the workbook's five parts", async () => {
    const file = (await demo.backend.invoke("export_data", { projectId: "p_tidepool", what: "board", format: "xlsx" })) as {
      fileName: string;
      content: string;
      encoding: string;
    };
    expect(file.encoding).toBe("base64");
    expect(file.fileName).toMatch(/^tidepool-sleep-sounds-rankings-\d{4}-\d{2}-\d{2}\.xlsx$/);
    const bytes = Uint8Array.from(atob(file.content), (c) => c.charCodeAt(0));
    const end = new DataView(bytes.buffer, bytes.length - 22);
    expect(end.getUint32(0, true)).toBe(0x06054b50);
    expect(end.getUint16(10, true)).toBe(5);
    expect(new TextDecoder().decode(bytes)).toContain("sleep sounds");
  });
});
