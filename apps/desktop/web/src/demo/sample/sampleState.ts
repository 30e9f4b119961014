import type { OptimizerState, RankAlert, UpdateStatus } from "../../api/types";
import { freshOptimizer } from "../optimizer";
import type { DemoState } from "../state";
import { sampleFolders, sampleKeywords, sampleProjects } from "./projects";
import { sampleAi, sampleMcp, samplePopularity } from "./providers";
import { sampleSettings } from "./settings";

const HOUR = 3_600_000;
const DAY = 86_400_000;

function sampleAlerts(now: number): RankAlert[] {
  const rows: [string, string, string, string, number | null, number | null, number, boolean][] = [
    ["a1", "p_tidepool", "white noise", "us", 14, 6, 2, false],
    ["a2", "p_tidepool", "rain sounds", "de", 3, 11, 5, false],
    ["a3", "g_trailmark", "offline maps", "de", 22, 9, 9, false],
    ["a4", "p_ledgerly", "expense tracker", "gb", 41, 28, 20, true],
    ["a5", "g_soussous", "meal planner", "us", null, 47, 30, true],
    ["a6", "p_tidepool", "brown noise", "jp", 8, null, 44, true],
  ];
  return rows.map(([id, projectId, keyword, market, from, to, hours, read]) => ({
    id,
    projectId,
    keyword,
    market,
    from,
    to,
    at: new Date(now - hours * HOUR).toISOString(),
    read,
  }));
}

const sampleUpdate = (): UpdateStatus => ({
  state: "available",
  current: "0.1.0",
  latest: "0.2.0",
  notes: "Google Play publish, faster checks in Asia markets, alert digest.",
  progress: null,
  error: null,
});

// Last published twelve days ago at 09:30 UTC.
function publishedAt(now: number): string {
  const day = new Date(now - 12 * DAY);
  day.setUTCHours(9, 30, 0, 0);
  return day.toISOString();
}

// The state every page load starts from.
export function sampleState(now: number): DemoState {
  const projects = sampleProjects(now);
  const tidepool = projects[0];
  const optimizer: OptimizerState = {
    ...freshOptimizer(tidepool),
    lastPublishedAt: publishedAt(now),
    lastPublishedVersion: "2.3.0",
  };
  return {
    projects,
    folders: sampleFolders.map((f) => ({ ...f })),
    keywords: sampleKeywords(projects, now),
    jobs: [],
    settings: sampleSettings(),
    ai: sampleAi(),
    consoles: [],
    popularity: samplePopularity(),
    alerts: sampleAlerts(now),
    // The demo account has an address, so e-mail delivery can be tried.
    alertChannels: { slack: false, slackHint: null, email: false, emailTo: "you@example.com", digest: "instant", lastDeliveryError: null },
    mcp: sampleMcp(),
    update: sampleUpdate(),
    optimizers: { [tidepool.id]: optimizer },
    threads: {},
    proposals: {},
    creatives: {},
  };
}
