import type { RankAlertKind } from "../api/types";

export type AlertKindInfo = { text: string; tag: string; color: string };

export const alertKinds: Record<RankAlertKind, AlertKindInfo> = {
  entered_top3: { text: "Entered the top 3", tag: "Top 3", color: "var(--good)" },
  left_top3: { text: "Left the top 3", tag: "Left top 3", color: "var(--bad)" },
  entered_top10: { text: "Entered the top 10", tag: "Top 10", color: "var(--good)" },
  left_top10: { text: "Left the top 10", tag: "Left top 10", color: "var(--bad)" },
  up: { text: "Moved up", tag: "Up", color: "var(--ink-2)" },
  down: { text: "Moved down", tag: "Down", color: "var(--ink-2)" },
};

const inTop = (rank: number | null, n: number) => rank !== null && rank <= n;

// The kind of a rank move; the first rule that holds wins.
export function alertKind(from: number | null, to: number | null): RankAlertKind {
  if (inTop(to, 3) && !inTop(from, 3)) return "entered_top3";
  if (inTop(from, 3) && !inTop(to, 3)) return "left_top3";
  if (inTop(to, 10) && !inTop(from, 10)) return "entered_top10";
  if (inTop(from, 10) && !inTop(to, 10)) return "left_top10";
  if (to !== null && (from === null || to < from)) return "up";
  return "down";
}
