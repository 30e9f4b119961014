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
