import type { Settings } from "../../api/types";
import { defaultMarkets } from "./markets";

export const sampleSettings = (): Settings => ({
  theme: "system",
  checkSchedule: "daily",
  checkSpeed: "normal",
  parallelApps: 2,
  defaultMarkets: { apple: [...defaultMarkets.apple], google: [...defaultMarkets.google] },
  metricDriver: "estimate",
  cellDisplay: "rank",
  aiProvider: null,
  aiModel: null,
  aiBinaryPath: null,
  aiEffort: "medium",
  aiConcurrency: 2,
  aiFallback: true,
  alerts: { enabled: true, threshold: 5, osNotifications: true, onlyTop: 50, crossTop3: true, crossTop10: true },
  blurMode: false,
  updateChannel: "stable",
  autoUpdate: true,
  onboarded: false,
  assistantAutoRunChecks: false,
});
