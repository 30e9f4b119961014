import type { AnalyticsCountry, AnalyticsKeyword, AnalyticsSource, AnalyticsSourceId, AnalyticsTotals, StoreAnalytics } from "../../api/types";
import type { AnalyticsMemory } from "../context";
import type { DemoProject, DemoState } from "../state";
import { boardOf } from "./board";
import { stream } from "./random";

const DAY_MS = 86_400_000;
const HOUR_MS = 3_600_000;

const sourceShares: [AnalyticsSourceId, number][] = [
  ["search", 0.62],
  ["browse", 0.21],
  ["web_referrer", 0.1],
  ["app_referrer", 0.07],
];
const countryShares: [string, number][] = [
  ["us", 0.46],
  ["gb", 0.14],
  ["de", 0.12],
  ["fr", 0.08],
  ["jp", 0.06],
];

export const BUCKET_TEXT = "Add the Cloud Storage bucket of your Play Console reports (Download reports › Copy Cloud Storage URI).";

// The page's figures for a stored project; the analytics state the demo
// keeps (connected buckets, refresh times) lives in memory (AnalyticsMemory).

const oneDecimal = (value: number) => Math.round(value * 10) / 10;
const conversion = (pageViews: number, downloads: number) =>
  pageViews > 0 ? oneDecimal(Math.min(1, downloads / pageViews) * 100) : 0;

export const isConnected = (project: DemoProject) => project.kind === "mine" && project.appId !== null;

type Day = { day: string; impressions: number; pageViews: number; downloads: number };

function daysOf(project: DemoProject, from: number, to: number, base: number, now: number): Day[] {
  const out: Day[] = [];
  for (let k = from; k >= to; k--) {
    const draw = stream(`${project.id}|${k}`);
    const impressions = Math.round(base * (1 + 0.15 * Math.sin((2 * Math.PI * k) / 7)) * (0.8 + 0.4 * draw()));
    const pageViews = Math.round(impressions * (0.09 + 0.04 * draw()));
    const downloads = Math.round(pageViews * (0.28 + 0.1 * draw()));
    const day = new Date(now - k * DAY_MS).toISOString().slice(0, 10);
    out.push({ day, impressions: project.store === "google" ? 0 : impressions, pageViews, downloads });
  }
  return out;
}

function totalsOf(days: readonly Day[]): AnalyticsTotals {
  const sum = (pick: (d: Day) => number) => days.reduce((n, d) => n + pick(d), 0);
  const pageViews = sum((d) => d.pageViews);
  const downloads = sum((d) => d.downloads);
  return { impressions: sum((d) => d.impressions), pageViews, downloads, conversionPct: conversion(pageViews, downloads) };
}

function keywordsOf(state: DemoState, project: DemoProject, days: number): AnalyticsKeyword[] {
  const board = boardOf(state, project.id);
  const ranked = board.sections
    .filter((s) => s.id !== "hidden")
    .flatMap((s) => s.rows)
    .flatMap((row) => {
      const cell = row.cells[project.mainMarket];
      if (!cell || cell.rank === null || cell.rank === undefined) return [];
      const history = cell.history;
      const then = history.length > days ? history[history.length - days - 1] : history[0];
      return [{ row, rank: cell.rank, rankThen: then?.rank ?? null }];
    });
  const total = ranked.reduce((n, r) => n + 1 / Math.max(1, r.rank), 0) || 1;
  return ranked
    .map((r) => ({
      keywordId: r.row.keywordId,
      label: r.row.label,
      rankNow: r.rank,
      rankThen: r.rankThen,
      searchSharePct: oneDecimal((1 / Math.max(1, r.rank) / total) * 100),
    }))
    .sort((a, b) => b.searchSharePct - a.searchSharePct)
    .slice(0, 10);
}

export function analyticsOf(
  state: DemoState,
  project: DemoProject,
  days: number,
  memory: AnalyticsMemory,
  now = Date.now(),
): StoreAnalytics {
  const apple = project.store === "apple";
  const zero = { impressions: 0, pageViews: 0, downloads: 0, conversionPct: 0 };
  const record: StoreAnalytics = {
    projectId: project.id,
    connected: isConnected(project),
    state: "disconnected",
    provider: apple ? "App Store Connect" : "Google Play Console",
    days,
    totals: zero,
    previous: zero,
    daily: [],
    sources: [],
    countries: [],
    keywords: [],
    impressionsAvailable: apple,
    sourcesAvailable: apple,
    message: null,
    updatedAt: null,
    stale: false,
  };
  if (!record.connected) return { ...record, message: "Store analytics are only available for your own apps." };
  if (!apple && !memory.buckets.has(project.id)) return { ...record, state: "needs_setup", message: BUCKET_TEXT };
  const base = 400 + (project.ratingCount % 5000);
  const daily = daysOf(project, days + 1, 2, base, now);
  const totals = totalsOf(daily);
  const previous = totalsOf(daysOf(project, 2 * days + 1, days + 2, base * 0.9, now));
  const sources: AnalyticsSource[] = apple
    ? sourceShares.map(([source, share]) => ({
        source,
        impressions: Math.round(totals.impressions * share),
        downloads: Math.round(totals.downloads * share),
      }))
    : [];
  const countries: AnalyticsCountry[] = countryShares.map(([country, share], g) => {
    const pageViews = Math.round(totals.pageViews * share);
    const downloads = Math.round(totals.downloads * share * (1.1 - 0.05 * g));
    return { country, pageViews, downloads, conversionPct: conversion(pageViews, downloads) };
  });
  const refreshed = memory.refreshedAt.get(project.id) ?? now - 3 * HOUR_MS;
  return {
    ...record,
    state: "ready",
    totals,
    previous,
    daily,
    sources,
    countries,
    keywords: keywordsOf(state, project, days),
    updatedAt: new Date(refreshed).toISOString(),
  };
}
