import type { Section } from "../state";
import type { Verdict } from "../../api/types";
import { clamp } from "./random";

export type Judged = { demand: number | null; rank: number | null; difficulty: number | null; section: Section };

// The verdict of a checked cell from its demand, rank and difficulty.
export function verdictOf({ demand, rank, difficulty, section }: Judged): Verdict {
  if (demand === null) return "unknown";
  if (demand < 10) return section === "listing" ? "replace" : "drop";
  if (rank !== null && rank <= 3) return "winning";
  if (rank !== null && rank <= 10) return "climb";
  if (demand < 25) return "consider";
  return (difficulty ?? 100) <= 55 ? "opportunity" : "tough";
}

// Demand × ease × rank headroom, 0..100.
export function opportunityOf(demand: number, difficulty: number, rank: number | null): number {
  const headroom = rank === null ? 1 : rank <= 3 ? 0.15 : clamp(rank / 30, 0.3, 1);
  return Math.round(clamp(demand * (1 - difficulty / 100) * headroom * 1.6, 0, 100));
}
