import type { QueryKey } from "@tanstack/react-query";
import type { AssistantScope, Store } from "../api/types";

// The reads of one project, named as their keys start: the project's id
// comes second. They use "" while no project is chosen (and stay off).
const projectKeys = {
  board: (projectId: string) => ["board", projectId] as const,
  term: (projectId: string, keywordId: string, market: string) =>
    ["term", projectId, keywordId, market] as const,
  optimizer: (projectId: string) => ["optimizer", projectId] as const,
  assistant: (projectId: string, scope: AssistantScope) => ["assistant", projectId, scope] as const,
  nextVersion: (projectId: string) => ["nextVersion", projectId] as const,
  analytics: (projectId: string, days: number) => ["analytics", projectId, days] as const,
  creative: (projectId: string) => ["creative", projectId] as const,
  checkEstimate: (projectId: string, markets: readonly string[]) => ["checkEstimate", projectId, markets] as const,
  localizeEstimate: (projectId: string) => ["localizeEstimate", projectId, "all"] as const,
};

const projectReads: ReadonlySet<unknown> = new Set(Object.keys(projectKeys));

// The project a read belongs to; null for the reads of the whole program.
export function projectOfKey(key: QueryKey): string | null {
  return projectReads.has(key[0]) ? String(key[1]) : null;
}

export const queryKeys = {
  ...projectKeys,
  snapshot: () => ["snapshot"] as const,
  markets: (store: Store) => ["markets", store] as const,
  ai: () => ["ai"] as const,
  popularity: () => ["popularity"] as const,
  consoleAccounts: () => ["consoleAccounts"] as const,
  consoleApps: (store: Store) => ["consoleApps", store] as const,
  alerts: () => ["alerts"] as const,
  mcp: () => ["mcp"] as const,
  updates: () => ["updates"] as const,
  appInfo: () => ["appInfo"] as const,
  alertChannels: () => ["alertChannels"] as const,
  ascKeys: () => ["ascKeys"] as const,
  sync: () => ["ext", "sync"] as const,
  search: (store: Store, country: string, term: string) => ["search", store, country, term] as const,
};
