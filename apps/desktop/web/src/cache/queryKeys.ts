import type { AssistantScope, Store } from "../api/types";

// Reads that need a project use "" while none is chosen (and stay off).
export const queryKeys = {
  snapshot: () => ["snapshot"] as const,
  board: (projectId: string) => ["board", projectId] as const,
  term: (projectId: string, keywordId: string, market: string) =>
    ["term", projectId, keywordId, market] as const,
  optimizer: (projectId: string) => ["optimizer", projectId] as const,
  markets: (store: Store) => ["markets", store] as const,
  ai: () => ["ai"] as const,
  popularity: () => ["popularity"] as const,
  consoleAccounts: () => ["consoleAccounts"] as const,
  consoleApps: (store: Store) => ["consoleApps", store] as const,
  alerts: () => ["alerts"] as const,
  mcp: () => ["mcp"] as const,
  assistant: (projectId: string, scope: AssistantScope) => ["assistant", projectId, scope] as const,
  updates: () => ["updates"] as const,
  nextVersion: (projectId: string) => ["nextVersion", projectId] as const,
  appInfo: () => ["appInfo"] as const,
  analytics: (projectId: string, days: number) => ["analytics", projectId, days] as const,
  alertChannels: () => ["alertChannels"] as const,
  creative: (projectId: string) => ["creative", projectId] as const,
  ascKeys: () => ["ascKeys"] as const,
  sync: () => ["ext", "sync"] as const,
  search: (store: Store, country: string, term: string) => ["search", store, country, term] as const,
  checkEstimate: (projectId: string, markets: readonly string[]) => ["checkEstimate", projectId, markets] as const,
  localizeEstimate: (projectId: string) => ["localizeEstimate", projectId, "all"] as const,
};
