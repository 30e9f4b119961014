import { afterEach, describe, expect, test, vi } from "vitest";
import { monogram, monogramHue } from "./AppIcon";
import { charCount, counterTone } from "./CharCounter";
import { clampScore, meterColor } from "./Meter";
import { popoverPosition } from "./popoverPosition";
import { MAX_FILE_BYTES, fileErrorText, readDroppedFile } from "./readDroppedFile";
import { listingMarkers, sparklineShape } from "./sparkline";
import { holdToast, releaseToast, toast, toastStore } from "./toast";

describe("meter", () => {
  test.each([
    [67, "var(--bad)"],
    [66, "var(--warn)"],
    [41, "var(--warn)"],
    [40, "var(--good)"],
  ])("inverted %i", (value, color) => expect(meterColor(value, true)).toBe(color));
  test("plain meters are ink; values clamp to 0..100", () => {
    expect(meterColor(90, false)).toBe("var(--ink-3)");
    expect([clampScore(-5), clampScore(130), clampScore(41.5)]).toEqual([0, 100, 42]);
  });
});

describe("character counter", () => {
  test.each([
    [27, null],
    [28, "near"],
    [30, "near"],
    [31, "over"],
  ])("%i of 30", (count, tone) => expect(counterTone(count, 30)).toBe(tone));
  test("an emoji counts once", () => expect(charCount("sleep 😴")).toBe(7));
});

describe("app monogram", () => {
  test.each([
    ["Tidepool Sleep Sounds", "TS"],
    ["a-b", "AB"],
    ["?!…", "?"],
    ["ledgerly", "L"],
  ])("%s", (name, initials) => expect(monogram(name)).toBe(initials));
  test("the same name always gets the same hue", () => {
    expect(monogramHue("Tidepool")).toBe(monogramHue("Tidepool"));
    expect(monogramHue("Tidepool")).toBeLessThan(360);
  });
});

describe("popover position", () => {
  const view = { width: 1024, height: 640 };
  const anchor = { top: 10, left: 100, right: 140, bottom: 40 };
  test.each([
    ["below", popoverPosition(anchor, "below", 320, 200, view), { top: 46, left: 100 }],
    ["right", popoverPosition(anchor, "right", 320, 200, view), { top: 10, left: 148 }],
    ["below, past the right edge", popoverPosition({ ...anchor, left: 900, right: 940 }, "below", 320, 200, view), { top: 46, left: 692 }],
    ["right flips left", popoverPosition({ ...anchor, left: 800, right: 840 }, "right", 320, 200, view), { top: 10, left: 472 }],
    ["past the bottom", popoverPosition({ ...anchor, top: 600, bottom: 620 }, "below", 320, 200, view), { top: 428, left: 100 }],
    ["never above 12 nor left of 12", popoverPosition({ top: 0, left: 0, right: 4, bottom: 4 }, "below", 320, 900, view), { top: 12, left: 12 }],
  ])("%s", (_name, got, want) => expect(got).toEqual(want));
});

describe("sparkline", () => {
  const days = ["2026-01-01", "2026-01-02", "2026-01-03", "2026-01-04"];
  test("best rank at the top, a gap breaks the line, markers on matching days", () => {
    const points = [12, 9, null, 10].map((rank, i) => ({ day: days[i], rank }));
    const shape = sparklineShape(points, [{ day: days[1], label: "Listing published" }, { day: "2030-01-01", label: "x" }], 72, 20)!;
    expect(shape.pieces).toEqual(["0.0,18.0 24.0,2.0", "72.0,7.3"]);
    expect(shape.markers).toEqual([{ x: "24.0", label: "Listing published" }]);
    expect(shape.name).toBe("Rank went from 12 to 10; Listing published");
  });
  test("fewer than two ranks draw nothing", () => {
    expect(sparklineShape([{ day: days[0], rank: 3 }, { day: days[1], rank: null }], [], 72, 20)).toBeNull();
  });
  test.each([
    [{ lastPublishedAt: "2026-02-17T09:30:00Z", lastPublishedVersion: "2.3.0" }, [{ day: "2026-02-17", label: "Listing published 2026-02-17 (version 2.3.0)" }]],
    [{ lastPublishedAt: "2026-02-17T23:30:00-05:00", lastPublishedVersion: null }, [{ day: "2026-02-18", label: "Listing published 2026-02-18" }]],
    [{ lastPublishedAt: "not a time", lastPublishedVersion: "1" }, []],
    [null, []],
  ])("listing markers %#", (state, want) => expect(listingMarkers(state)).toEqual(want));
});

describe("file drop", () => {
  const file = (size: number) => ({ name: "keywords.csv", size, text: async () => "keyword\n" });
  test("a 2 MB file is read; one byte more is refused", async () => {
    await expect(readDroppedFile(file(MAX_FILE_BYTES))).resolves.toEqual({ name: "keywords.csv", text: "keyword\n" });
    await expect(readDroppedFile(file(MAX_FILE_BYTES + 1))).rejects.toThrow("keywords.csv is larger than 2 MB.");
  });
  test("a failed read names the file, never the browser's reason", async () => {
    const unreadable = { ...file(10), text: () => Promise.reject(new Error("The I/O read operation failed.")) };
    await expect(readDroppedFile(unreadable)).rejects.toThrow(
      "Couldn't read keywords.csv. Check that the file is still there, then choose it again.",
    );
  });
  test("a failure without a message gets the fixed text", () => {
    expect(fileErrorText(new Error(""))).toBe("Couldn't read that file.");
    expect(fileErrorText("x")).toBe("Couldn't read that file.");
  });
});

describe("toasts", () => {
  afterEach(() => vi.useRealTimers());
  test("four are shown at most and each leaves after its lifetime", () => {
    vi.useFakeTimers();
    toastStore.setState({ toasts: [] });
    for (const text of ["one", "two", "three", "four", "five"]) toast.info(text);
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["two", "three", "four", "five"]);
    toast.success("with action", { label: "View", run: () => undefined });
    vi.advanceTimersByTime(4000);
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["with action"]);
    vi.advanceTimersByTime(3000);
    expect(toastStore.getState().toasts).toEqual([]);
  });
  test("a toast that repeats one shown takes its place", () => {
    vi.useFakeTimers();
    toastStore.setState({ toasts: [] });
    toast.error("Check failed.", undefined, "first");
    toast.info("Check failed.");
    toast.error("Check failed.", undefined, "second");
    expect(toastStore.getState().toasts.map((t) => [t.tone, t.detail])).toEqual([
      ["info", undefined],
      ["error", "second"],
    ]);
    vi.advanceTimersByTime(7000);
    expect(toastStore.getState().toasts).toEqual([]);
  });
  test("a sticky toast stays until closed and outlasts newer toasts that leave by themselves", () => {
    vi.useFakeTimers();
    toastStore.setState({ toasts: [] });
    toast.show("success", "Exported a.csv", { path: "/data/exports/a.csv", sticky: true });
    for (const text of ["one", "two", "three", "four"]) toast.info(text);
    vi.advanceTimersByTime(60_000);
    const [kept] = toastStore.getState().toasts;
    expect(toastStore.getState().toasts.map((t) => [t.text, t.path])).toEqual([["Exported a.csv", "/data/exports/a.csv"]]);
    toastStore.getState().remove(kept.id);
    expect(toastStore.getState().toasts).toEqual([]);
  });
  test("a toast of the same key takes the place of the one shown", () => {
    vi.useFakeTimers();
    toastStore.setState({ toasts: [] });
    toast.show("info", "1 alert", { key: "alerts:p1" });
    toast.show("info", "2 alerts", { key: "alerts:p1" });
    toast.show("info", "1 alert", { key: "alerts:p2" });
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["2 alerts", "1 alert"]);
  });
  test("a held toast stays, and gets its whole lifetime again once let go", () => {
    vi.useFakeTimers();
    toastStore.setState({ toasts: [] });
    toast.error("Check failed.", undefined, "raw words");
    toast.info("Saved");
    const [failed] = toastStore.getState().toasts;
    vi.advanceTimersByTime(6000);
    holdToast(failed.id);
    holdToast(failed.id);
    vi.advanceTimersByTime(60_000);
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["Check failed."]);
    releaseToast(failed.id);
    vi.advanceTimersByTime(6999);
    expect(toastStore.getState().toasts).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(toastStore.getState().toasts).toEqual([]);
    // Letting go of a toast already gone, or never held, starts nothing.
    releaseToast(failed.id);
    expect(vi.getTimerCount()).toBe(0);
  });
});
