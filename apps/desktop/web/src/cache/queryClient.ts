import { QueryClient } from "@tanstack/react-query";

export const FRESH_MS = 5000;

// The page's cache: no retries, no re-read on focus, fresh for five seconds.
// Its backend is the engine on this computer (or the demo in the page), so
// reads and actions go out whatever the browser says of the network: held
// while it reports being offline, they would wait silently, never sent, and
// the engine already says itself when a store can't be reached.
export function makeQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { retry: false, refetchOnWindowFocus: false, staleTime: FRESH_MS, networkMode: "always" },
      mutations: { retry: false, networkMode: "always" },
    },
  });
}
