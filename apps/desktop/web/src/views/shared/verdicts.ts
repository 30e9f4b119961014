import type { Verdict } from "../../api/types";

// The order verdicts are filtered and sorted in.
export const VERDICT_ORDER: readonly Verdict[] = [
  "winning",
  "climb",
  "opportunity",
  "consider",
  "tough",
  "replace",
  "drop",
  "unknown",
  "unchecked",
];

export const verdictRank = (verdict: Verdict) => VERDICT_ORDER.indexOf(verdict);

export type VerdictFilter = Verdict | "any";
