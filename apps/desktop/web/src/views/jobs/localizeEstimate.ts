import type { LocalizeEstimate } from "../../api/types";
import { formatNumber } from "../../format/numbers";
import { durationText } from "../../format/time";

// The estimate's lines as the dialog lists them, label then value.
export function estimateLines(e: LocalizeEstimate): [string, string][] {
  return [
    ["Languages", `${formatNumber(e.locales)} (${formatNumber(e.newLocales)} new in the store)`],
    ["AI requests", `${formatNumber(e.aiCalls)} (${formatNumber(e.parallel)} at a time)`],
    ["Store searches", `${formatNumber(e.requests)} (${formatNumber(e.cached)} of ${formatNumber(e.phrases)} phrases cached today)`],
    ["Time", durationText(e.etaSeconds)],
  ];
}

// The start button's text; it counts the languages once they are known.
export const startText = (e: LocalizeEstimate | undefined) => (e ? `Adapt ${formatNumber(e.locales)} languages` : "Adapt");
