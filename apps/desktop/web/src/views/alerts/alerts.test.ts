import { describe, expect, test } from "vitest";
import { alertKind } from "../../alerts/alertKind";
import type { RankAlert } from "../../api/types";
import { alertRowWords, alertsLead, dayLabel, filterAlerts, groupByDay, isGain, moveText } from "./alerts";

const alert = (over: Partial<RankAlert>): RankAlert => ({
  id: "1",
  projectId: "p",
  keyword: "sleep sounds",
  market: "us",
  from: 12,
  to: 3,
  at: "2026-03-02T10:00:00Z",
  read: false,
  ...over,
});

describe("rank alerts", () => {
  test.each([
    [12, 3, "entered_top3", true],
    [4, 11, "left_top10", false],
    [null, 57, "up", true],
    [57, null, "down", false],
  ] as const)("from %s to %s is %s", (from, to, kind, gain) => {
    expect(alertKind(from, to)).toBe(kind);
    expect(isGain({ from, to })).toBe(gain);
  });

  test("ranks past 200 and unranked ones are written as the rankings write them", () => {
    expect(moveText({ from: 250, to: null })).toBe("200+ to \u2013");
  });

  test("filters", () => {
    const alerts = [alert({ id: "a", read: true }), alert({ id: "b", from: 30, to: 20 }), alert({ id: "c", from: 5, to: 9 })];
    const ids = (filter: Parameters<typeof filterAlerts>[1]) => filterAlerts(alerts, filter).map((a) => a.id);
    expect(ids("unread")).toEqual(["b", "c"]);
    expect(ids("milestones")).toEqual(["a"]);
    expect(ids("gains")).toEqual(["a", "b"]);
    expect(ids("drops")).toEqual(["c"]);
    expect(filterAlerts([alert({ read: true })], "unread")).toEqual([]);
  });

  test("days follow the local calendar, not 24-hour spans", () => {
    const now = new Date(2026, 2, 3, 0, 30);
    expect(dayLabel(new Date(2026, 2, 3, 0, 5).toISOString(), now)).toBe("Today");
    expect(dayLabel(new Date(2026, 2, 2, 23, 55).toISOString(), now)).toBe("Yesterday");
    expect(dayLabel(new Date(2026, 2, 1, 12, 0).toISOString(), now)).toBe("Sunday, Mar 1");
    const days = groupByDay(
      [
        alert({ id: "old", at: new Date(2026, 2, 2, 23, 55).toISOString() }),
        alert({ id: "new", at: new Date(2026, 2, 3, 0, 5).toISOString() }),
        alert({ id: "older", at: new Date(2026, 2, 2, 8, 0).toISOString() }),
      ],
      now,
    );
    expect(days.map((d) => [d.label, d.alerts.map((a) => a.id)])).toEqual([
      ["Today", ["new"]],
      ["Yesterday", ["old", "older"]],
    ]);
  });

  test("the lead and a row's label", () => {
    expect(alertsLead(2)).toBe("2 unread. Alerts fire when a phrase moves past your threshold after a check.");
    expect(alertsLead(0)).toBe("Alerts fire when a phrase moves past your threshold after a check.");
    expect(alertRowWords(alert({}), "entered_top3")).toEqual({ market: " in US:", tail: ", entered the top 3, unread" });
    expect(alertRowWords(alert({ read: true, from: null }), "up")).toEqual({ market: " in US:", tail: ", moved up" });
  });
});
