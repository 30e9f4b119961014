import { useQueries } from "@tanstack/react-query";
import type { BoardRow, CompetitorRow } from "../../api/types";
import { reads } from "../../cache/reads";
import { Spinner } from "../../ui/Spinner";

// The phrases on which a rival ranks above the user's app in one market.
export function BeatPhrases({ projectId, rows, market, rival }: { projectId: string; rows: readonly BoardRow[]; market: string; rival: CompetitorRow }) {
  const withCell = rows.filter((r) => r.cells[market]);
  const terms = useQueries({ queries: withCell.map((r) => reads.term(projectId, r.keywordId, market, true)) });
  if (terms.some((t) => t.isPending)) return <Spinner label="Finding the keywords" />;
  const chips = withCell
    .flatMap((row, i) => {
      const position = terms[i].data?.top.find((t) => t.app.id === rival.app.id)?.position;
      const mine = row.cells[market].rank;
      if (position === undefined || (mine !== null && mine <= position)) return [];
      return [{ phrase: row.cells[market].phrase, position, mine }];
    })
    .sort((a, b) => a.position - b.position);
  if (chips.length === 0) return <p className="faint">Not ahead of you on any phrase in this market right now.</p>;
  return (
    <ul className="chips">
      {chips.map((c) => (
        <li key={c.phrase} className="chip" title="Their rank vs yours">
          <span className="blur-sensitive">{c.phrase}</span> #{c.position} vs {c.mine === null ? "unranked" : `#${c.mine}`}
        </li>
      ))}
    </ul>
  );
}
