import { useQuery } from "@tanstack/react-query";
import type { PopularityProviderStatus, Store } from "../../api/types";
import { reads } from "../../cache/reads";

// What a phrase without a popularity figure says, in the keyword popover and
// the keywords table. With no source connected for the store, where to
// connect one; with one connected (an imported CSV without a row for the
// phrase, say), that the source has no figure for it. While the sources are
// not known, only that there is no figure.
export function missingPopularityText(sources: readonly PopularityProviderStatus[] | undefined, store: Store): string {
  if (!sources) return "No popularity figure for this phrase";
  const connected = sources.filter((s) => s.connected && (s.store === null || s.store === store));
  if (connected.length === 0) return "Connect a popularity source in Settings";
  const names = connected.map((s) => s.label).join(", ");
  return connected.length === 1
    ? `Your popularity source (${names}) has no figure for this phrase`
    : `Your popularity sources (${names}) have no figure for this phrase`;
}

export function useMissingPopularityText(store: Store): string {
  return missingPopularityText(useQuery(reads.popularity()).data, store);
}
