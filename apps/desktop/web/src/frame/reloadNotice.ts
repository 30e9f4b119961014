import { toast } from "../ui/toast";

// The desktop shell reloads the page after the page's own process died and
// marks the address with this query.
const RELOADED = "reloaded";

export const RELOADED_TEXT =
  "The window stopped working and was reloaded. Your saved work is safe; anything typed in the last moments may be lost.";

// Says once what happened and drops the mark, so a later reload is quiet.
export function announceReload(): void {
  const address = new URL(window.location.href);
  if (!address.searchParams.has(RELOADED)) return;
  address.searchParams.delete(RELOADED);
  window.history.replaceState(window.history.state, "", address);
  toast.error(RELOADED_TEXT);
}
