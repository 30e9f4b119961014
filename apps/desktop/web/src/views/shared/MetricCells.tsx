import type { Cell } from "../../api/types";
import { Meter } from "../../ui/Meter";

// A cell's rank as the tables show it: "?" before its first check, "–" when not ranked.
export const shownRank = (cell: Cell) => (!cell.checked ? "?" : (cell.rank ?? "–"));

// A cell's estimated volume, difficulty and popularity, as three table cells.
export function MetricCells({ cell }: { cell: Cell }) {
  return (
    <>
      <td>
        <Meter value={cell.estimate.volume} label="Estimated volume" />
      </td>
      <td>
        <Meter value={cell.estimate.difficulty} label="Difficulty" invert />
      </td>
      <td>
        <Meter value={cell.popularity?.score} label="Popularity" />
      </td>
    </>
  );
}
