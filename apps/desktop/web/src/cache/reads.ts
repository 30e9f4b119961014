import { keepPreviousData, queryOptions } from "@tanstack/react-query";
import { commandClient } from "../api/commandClient";
import type { ApiError } from "../api/errors";
import type { AssistantScope, Store, StoreAnalytics } from "../api/types";
import { queryKeys } from "./queryKeys";

const AI_POLL_MS = 2500;
const ASC_KEYS_FRESH_MS = 10_000;

// Reads of one project run only while a project is chosen.
const project = (projectId: string | null | undefined) => ({
  id: projectId ?? "",
  enabled: Boolean(projectId),
});

// Options of every cached read, by key name; views pass them to useQuery.
export const reads = {
  snapshot: () =>
    queryOptions({ queryKey: queryKeys.snapshot(), queryFn: commandClient.snapshot }),
  board: (projectId: string | null | undefined) => {
    const p = project(projectId);
    return queryOptions({
      queryKey: queryKeys.board(p.id),
      queryFn: () => commandClient.board(p.id),
      enabled: p.enabled,
      placeholderData: keepPreviousData,
    });
  },
  term: (projectId: string, keywordId: string, market: string, enabled: boolean) =>
    queryOptions({
      queryKey: queryKeys.term(projectId, keywordId, market),
      queryFn: () => commandClient.term(projectId, keywordId, market),
      enabled,
    }),
  optimizer: (projectId: string | null | undefined) => {
    const p = project(projectId);
    return queryOptions({
      queryKey: queryKeys.optimizer(p.id),
      queryFn: () => commandClient.optimizer(p.id),
      enabled: p.enabled,
    });
  },
  markets: (store: Store) =>
    queryOptions({
      queryKey: queryKeys.markets(store),
      queryFn: () => commandClient.markets(store),
      staleTime: Infinity,
    }),
  ai: (poll = false) =>
    queryOptions({
      queryKey: queryKeys.ai(),
      queryFn: commandClient.aiStatus,
      refetchInterval: poll ? AI_POLL_MS : false,
    }),
  popularity: () =>
    queryOptions({ queryKey: queryKeys.popularity(), queryFn: commandClient.popularity }),
  consoleAccounts: () =>
    queryOptions({ queryKey: queryKeys.consoleAccounts(), queryFn: commandClient.consoleAccounts }),
  consoleApps: (store: Store) =>
    queryOptions({
      queryKey: queryKeys.consoleApps(store),
      queryFn: () => commandClient.consoleApps(store),
    }),
  alerts: () => queryOptions({ queryKey: queryKeys.alerts(), queryFn: commandClient.alerts }),
  mcp: () => queryOptions({ queryKey: queryKeys.mcp(), queryFn: commandClient.mcpClients }),
  assistant: (projectId: string, scope: AssistantScope, pollMs: number | false = false) =>
    queryOptions({
      queryKey: queryKeys.assistant(projectId, scope),
      queryFn: () => commandClient.assistant({ projectId, scope }),
      refetchInterval: pollMs,
    }),
  updates: () =>
    queryOptions({ queryKey: queryKeys.updates(), queryFn: commandClient.updateStatus }),
  nextVersion: (projectId: string | null | undefined, enabled: boolean) => {
    const p = project(projectId);
    return queryOptions({
      queryKey: queryKeys.nextVersion(p.id),
      queryFn: () => commandClient.nextVersion(p.id),
      enabled: p.enabled && enabled,
    });
  },
  appInfo: () =>
    queryOptions({ queryKey: queryKeys.appInfo(), queryFn: commandClient.appInfo, staleTime: Infinity }),
  analytics: (projectId: string | null | undefined, days: number) => {
    const p = project(projectId);
    return queryOptions<StoreAnalytics, ApiError>({
      queryKey: queryKeys.analytics(p.id, days),
      queryFn: () => commandClient.analytics(p.id, days),
      enabled: p.enabled,
      // A new window of days keeps the figures; another project does not.
      placeholderData: (previous, previousQuery) =>
        previousQuery?.queryKey[1] === p.id ? previous : undefined,
    });
  },
  alertChannels: () =>
    queryOptions({ queryKey: queryKeys.alertChannels(), queryFn: commandClient.alertChannels }),
  creative: (projectId: string | null | undefined) => {
    const p = project(projectId);
    return queryOptions({
      queryKey: queryKeys.creative(p.id),
      queryFn: () => commandClient.creative(p.id),
      enabled: p.enabled,
    });
  },
  ascKeys: (enabled: boolean) =>
    queryOptions({
      queryKey: queryKeys.ascKeys(),
      queryFn: commandClient.findAscKeys,
      enabled,
      staleTime: ASC_KEYS_FRESH_MS,
      retry: false,
    }),
  sync: () =>
    queryOptions({ queryKey: queryKeys.sync(), queryFn: commandClient.ext.syncStatus, retry: false }),
};
