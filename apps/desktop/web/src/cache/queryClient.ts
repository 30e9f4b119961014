import { MutationCache, QueryClient, type Mutation, type Query } from "@tanstack/react-query";

export const FRESH_MS = 5000;

// What an action's mutation carries (api/dispatchAction.ts), so that the
// cache refreshes its reads when the action settles.
export const ACTION_META = { action: true } as const;

type AnyMutation = Mutation<unknown, unknown, unknown, unknown>;

const isAction = (mutation: AnyMutation) => mutation.meta?.action === true;

// After an action settles, successful or not, every cached read is stale:
// a failed action may have written part of its change, and the engine
// announces only what succeeded. Each read is fetched once: the engine
// announces a change just before it answers, so the reads that
// announcement set going are still on their way at the answer and are not
// sent again. Only reads already on their way when the action was sent
// (`before`) may bring data from before it: they are called off (a first
// read too, which the cache would otherwise wait for) and sent anew.
export async function refreshAfterAction(client: QueryClient, before: ReadonlySet<Query>): Promise<void> {
  const earlier = { predicate: (query: Query) => before.has(query) };
  await client.cancelQueries(earlier);
  await Promise.all([
    client.invalidateQueries(earlier),
    client.invalidateQueries({ predicate: (query) => !before.has(query) }, { cancelRefetch: false }),
  ]);
}

// The page's cache: no retries, no re-read on focus, fresh for five seconds.
// Its backend is the engine on this computer (or the demo in the page), so
// reads and actions go out whatever the browser says of the network: held
// while it reports being offline, they would wait silently, never sent, and
// the engine already says itself when a store can't be reached.
export function makeQueryClient(): QueryClient {
  const readingAtSend = new WeakMap<AnyMutation, ReadonlySet<Query>>();
  const client: QueryClient = new QueryClient({
    mutationCache: new MutationCache({
      onMutate: (_action, mutation) => {
        if (isAction(mutation)) readingAtSend.set(mutation, new Set(client.getQueryCache().findAll({ fetchStatus: "fetching" })));
      },
      onSettled: (_result, _error, _action, _context, mutation) => {
        if (isAction(mutation)) void refreshAfterAction(client, readingAtSend.get(mutation) ?? new Set());
      },
    }),
    defaultOptions: {
      queries: { retry: false, refetchOnWindowFocus: false, staleTime: FRESH_MS, networkMode: "always" },
      mutations: { retry: false, networkMode: "always" },
    },
  });
  return client;
}
