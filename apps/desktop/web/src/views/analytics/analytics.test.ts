import { describe, expect, test } from "vitest";
import type { StoreAnalytics } from "../../api/types";
import { bestDay, change, countryName, dateTicks, dayLabel, dayNearest, hasData, linePoints, pointPercent, waitingHeading } from "./analytics";

describe("store analytics", () => {
  test("the change needs an earlier figure", () => {
    expect(change(120, 100)).toBe(20);
    expect(change(5, 0)).toBeNull();
    expect(change(Number.NaN, 3)).toBeNull();
  });

  test("lines span the chart and a single day is one point at the inset", () => {
    expect(linePoints([7])).toBe("4,4");
    expect(linePoints([0, 10, 5])).toBe("4,176 450,4 896,90");
    expect(linePoints([0, 0])).toBe("4,176 896,176");
  });

  test("the pointer finds the nearest day, and the time axis names the ends", () => {
    expect(pointPercent(0, 30)).toBeCloseTo((4 / 900) * 100);
    expect(pointPercent(29, 30)).toBeCloseTo((896 / 900) * 100);
    expect([0, 0.5, 1, -1, 2].map((f) => dayNearest(f, 30))).toEqual([0, 15, 29, 0, 29]);
    expect(dayNearest(0.7, 1)).toBe(0);
    expect(dateTicks(3)).toEqual([0, 1, 2]);
    expect(dateTicks(30)).toEqual([0, 7, 15, 22, 29]);
    expect(dayLabel("2026-03-03")).toBe("Mar 3");
    expect(dayLabel("someday")).toBe("someday");
  });

  test("the best day is the first with the most downloads", () => {
    const day = (d: string, downloads: number) => ({ day: d, impressions: 0, pageViews: 0, downloads });
    expect(bestDay([day("a", 1), day("b", 3), day("c", 3)])?.day).toBe("b");
    expect(bestDay([])).toBeNull();
  });

  test("countries read as their English names, unknown codes in capitals", () => {
    expect(countryName("gb")).toBe("United Kingdom");
    expect(countryName("qx")).toBe("QX");
  });

  test("a ready reply without days or page views still waits", () => {
    const empty = { daily: [], totals: { impressions: 0, pageViews: 0, downloads: 0, conversionPct: 0 } } as unknown as StoreAnalytics;
    expect(hasData(empty)).toBe(false);
    expect(waitingHeading("ready")).toBe("Reports are on the way");
    expect(waitingHeading("not_loaded")).toBe("Analytics not loaded yet");
  });
});
