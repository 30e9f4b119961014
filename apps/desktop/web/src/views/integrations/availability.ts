import unavailable from "@generated/unavailable.json";
import { insideShell } from "../../api/backend";
import type { Action, CommandMap } from "../../api/types";

// What the program in the window cannot do yet is not offered there; the
// demo has every feature. The program's build lists the page commands
// without an engine operation and the action kinds it answers
// "unsupported" (unavailable.json); everything else it runs.
const missing: ReadonlySet<string> = new Set([...unavailable.commands, ...unavailable.actions]);

// Whether a page command (snake_case) or an action (by its dotted tag) runs here.
export const canRun = (name: keyof CommandMap | Action["type"]): boolean => !insideShell() || !missing.has(name);

// Said wherever developer accounts would be connected, while this build
// cannot connect them.
export const consolesUnavailableText =
  "Connecting App Store Connect or Google Play Console accounts is not available in this version. Rank checks, keywords and markets work without one.";
