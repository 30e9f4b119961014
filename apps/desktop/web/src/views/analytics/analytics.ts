import type { AnalyticsDay, AnalyticsSourceId, AnalyticsState, Store, StoreAnalytics } from "../../api/types";

export const periods = [
  { value: "7", label: "7 days" },
  { value: "30", label: "30 days" },
  { value: "90", label: "90 days" },
] as const;
export type Period = (typeof periods)[number]["value"];
export const defaultPeriod: Period = "30";

// The states in which the engine can import again.
const refreshable: readonly AnalyticsState[] = ["not_loaded", "requested", "pending", "ready", "error"];
export const canRefresh = (state: AnalyticsState) => refreshable.includes(state);

export type StoreLabels = { views: string; downloads: string };
export const storeLabels: Record<Store, StoreLabels> = {
  apple: { views: "Product page views", downloads: "Downloads" },
  google: { views: "Store listing visitors", downloads: "Store listing acquisitions" },
};

export const sourceLabels: Record<AnalyticsSourceId, string> = {
  search: "App Store search",
  browse: "Browse",
  web_referrer: "Web referrers",
  app_referrer: "App referrers",
  other: "Other",
};

// The dashboard once anything was imported; before that the waiting state.
export const hasData = (a: StoreAnalytics) => a.daily.length > 0 || a.totals.pageViews > 0;

export function waitingHeading(state: AnalyticsState): string {
  if (state === "error") return "Couldn't load analytics";
  if (state === "not_loaded") return "Analytics not loaded yet";
  return "Reports are on the way";
}

// The change against the previous period in percent; none without one.
export function change(value: number, previous: number): number | null {
  if (!Number.isFinite(value) || !Number.isFinite(previous) || previous === 0) return null;
  return ((value - previous) / previous) * 100;
}

// The chart's drawing box; its lines keep their width when it stretches.
export const chart = { width: 900, height: 180, inset: 4 } as const;

const oneDecimal = (value: number) => (Math.round(value * 10) / 10).toString();

// The polyline points of one series.
export function linePoints(values: readonly number[]): string {
  const { width, height, inset } = chart;
  const scale = Math.max(1, ...values);
  const step = values.length > 1 ? (width - 2 * inset) / (values.length - 1) : 0;
  return values
    .map((value, i) => {
      const x = inset + i * step;
      const y = height - inset - (Math.max(0, value) / scale) * (height - 2 * inset);
      return `${oneDecimal(x)},${oneDecimal(y)}`;
    })
    .join(" ");
}

// The first day with the most downloads.
export function bestDay(daily: readonly AnalyticsDay[]): AnalyticsDay | null {
  let best: AnalyticsDay | null = null;
  for (const day of daily) if (!best || day.downloads > best.downloads) best = day;
  return best;
}

const regionNames = new Intl.DisplayNames(["en"], { type: "region" });

// "United Kingdom" for gb; the code in capitals when no name is known.
export function countryName(code: string): string {
  const upper = code.toUpperCase();
  try {
    const name = regionNames.of(upper);
    // CLDR names the code ZZ itself; it is no place.
    return name && name !== "Unknown Region" ? name : upper;
  } catch {
    return upper;
  }
}

// A share bar's width against the table's largest downloads.
export const barWidth = (downloads: number, largest: number) => `${(downloads / Math.max(1, largest)) * 100}%`;

// A point's distance from the chart's left edge, in percent of its width.
export function pointPercent(index: number, count: number): number {
  const { width, inset } = chart;
  const step = count > 1 ? (width - 2 * inset) / (count - 1) : 0;
  return ((inset + index * step) / width) * 100;
}

// The day nearest to a place on the chart, given as a fraction of its width.
export function dayNearest(fraction: number, count: number): number {
  if (count <= 1) return 0;
  const { width, inset } = chart;
  const step = (width - 2 * inset) / (count - 1);
  return Math.min(count - 1, Math.max(0, Math.round((fraction * width - inset) / step)));
}

// The days the time axis names: all of a short period, else five spread
// from the first to the last.
export function dateTicks(count: number): number[] {
  if (count <= 7) return Array.from({ length: count }, (_, i) => i);
  return [...new Set([0, 1, 2, 3, 4].map((q) => Math.round((q * (count - 1)) / 4)))];
}

const dayFormat = new Intl.DateTimeFormat("en", { month: "short", day: "numeric", timeZone: "UTC" });

// "Mar 3" for "2026-03-03"; a day that does not parse as itself.
export function dayLabel(day: string): string {
  const date = new Date(`${day}T00:00:00Z`);
  return Number.isNaN(date.getTime()) ? day : dayFormat.format(date);
}

// What each line is scaled to: its own largest value (at least 1), so the
// axis of each names its own top.
export const seriesTop = (values: readonly number[]) => Math.max(1, ...values);
