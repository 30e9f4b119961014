import { QueryClient } from "@tanstack/react-query";

export const FRESH_MS = 5000;

// The page's cache: no retries, no re-read on focus, fresh for five seconds.
export function makeQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { retry: false, refetchOnWindowFocus: false, staleTime: FRESH_MS },
      mutations: { retry: false },
    },
  });
}
