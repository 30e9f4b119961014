import { alertKind, alertKinds } from "../../alerts/alertKind";
import type { RankAlert, RankAlertKind } from "../../api/types";
import { rankText } from "../../format/time";

export type AlertFilter = "all" | "unread" | "milestones" | "gains" | "drops";

export const ALERT_FILTERS: { value: AlertFilter; label: string }[] = [
  { value: "all", label: "All" },
  { value: "unread", label: "Unread" },
  { value: "milestones", label: "Top 3 / 10" },
  { value: "gains", label: "Gains" },
  { value: "drops", label: "Drops" },
];

const LEAD = "Alerts fire when a phrase moves past your threshold after a check.";

// A gain ends ranked, and higher than it started (or started unranked).
export const isGain = (a: Pick<RankAlert, "from" | "to">): boolean => a.to !== null && (a.from === null || a.from > a.to);

const isMilestone = (kind: RankAlertKind) => kind !== "up" && kind !== "down";

const holds: Record<AlertFilter, (a: RankAlert) => boolean> = {
  all: () => true,
  unread: (a) => !a.read,
  milestones: (a) => isMilestone(alertKind(a.from, a.to)),
  gains: isGain,
  drops: (a) => !isGain(a),
};

export const filterAlerts = (alerts: RankAlert[], filter: AlertFilter): RankAlert[] => alerts.filter(holds[filter]);

export const alertsLead = (unread: number): string => (unread > 0 ? `${unread} unread. ${LEAD}` : LEAD);

const DAY_MS = 86_400_000;

// Local midnight of a time, as a day number that counts calendar days
// (daylight saving shifts stay within one day).
function localDay(time: Date): number {
  return Math.round(Date.UTC(time.getFullYear(), time.getMonth(), time.getDate()) / DAY_MS);
}

// "Today", "Yesterday", else the date such as "Monday, Mar 3", by the local
// calendar.
export function dayLabel(at: string, now: Date = new Date()): string {
  const time = new Date(at);
  const days = localDay(now) - localDay(time);
  if (days === 0) return "Today";
  if (days === 1) return "Yesterday";
  return time.toLocaleDateString("en-US", { weekday: "long", month: "short", day: "numeric" });
}

export type AlertDay = { label: string; alerts: RankAlert[] };

// Newest first, then runs of one day label.
export function groupByDay(alerts: RankAlert[], now: Date = new Date()): AlertDay[] {
  const sorted = [...alerts].sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
  const days: AlertDay[] = [];
  for (const alert of sorted) {
    const label = dayLabel(alert.at, now);
    const last = days.at(-1);
    if (last && last.label === label) last.alerts.push(alert);
    else days.push({ label, alerts: [alert] });
  }
  return days;
}

export const moveText = (a: Pick<RankAlert, "from" | "to">): string => `${rankText(a.from)} to ${rankText(a.to)}`;

// A row is named by what it shows, with words only a screen reader hears:
// the market after the keyword, the kind and the read state after the move
// ("white noise in US: Tidepool Top 10 14 to 6, entered the top 10, unread
// 2 hours ago").
export function alertRowWords(a: RankAlert, kind: RankAlertKind): { market: string; tail: string } {
  return {
    market: ` in ${a.market.toUpperCase()}:`,
    tail: `, ${alertKinds[kind].text.toLowerCase()}${a.read ? "" : ", unread"}`,
  };
}
