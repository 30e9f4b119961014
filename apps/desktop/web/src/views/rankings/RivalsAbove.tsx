import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Board, BoardRow, CompetitorRow } from "../../api/types";
import { reads } from "../../cache/reads";
import { formatCompact, formatOne } from "../../format/numbers";
import { AppIcon } from "../../ui/AppIcon";
import { Button } from "../../ui/Button";
import { BeatPhrases } from "./BeatPhrases";
import { CompareDialog } from "./CompareDialog";
import { competitorRowsFor } from "./competitorRows";
import { rivalCards } from "./rivalCards";

function RivalCard({ board, rows, market, rival }: { board: Board; rows: readonly BoardRow[]; market: string; rival: CompetitorRow }) {
  const [open, setOpen] = useState(false);
  const [comparing, setComparing] = useState(false);
  const track = useDispatchAction();
  const snapshot = useQuery(reads.snapshot());
  const tracked = (snapshot.data?.projects ?? []).some((p) => p.store === board.project.store && p.appId === rival.app.id);
  return (
    <li className="rivalCard">
      <div className="rivalHead">
        <AppIcon name={rival.app.name} imageUrl={rival.app.iconUrl} size={32} />
        <span className="competitorText">
          <span className="competitorName blur-sensitive truncate">{rival.app.name}</span>
          <span className="faint">
            {formatCompact(rival.app.ratingCount)} ratings{rival.avgRank !== null ? `, avg rank ${formatOne(rival.avgRank)}` : ""}
          </span>
        </span>
        <span className="competitorRank">
          <strong className="num">{rival.aheadCount}</strong>
          <span className="faint">ahead</span>
        </span>
      </div>
      <div className="quickRow">
        <Button size="sm" aria-expanded={open} onClick={() => setOpen(!open)}>
          Where they beat you
        </Button>
        <Button size="sm" onClick={() => setComparing(true)}>
          Compare listings
        </Button>
        <Button
          size="sm"
          disabled={tracked}
          loading={track.isPending}
          onClick={() => track.mutate({ type: "project.add", store: board.project.store, appIdOrUrl: rival.app.id, kind: "competitor" })}
        >
          {tracked ? "Tracked" : "Track as rival"}
        </Button>
      </div>
      {open ? <BeatPhrases projectId={board.project.id} rows={rows} market={market} rival={rival} /> : null}
      {comparing ? <CompareDialog project={board.project} rival={rival} onClose={() => setComparing(false)} /> : null}
    </li>
  );
}

// "Apps ranking above you" in the focused market, else the main market.
export function RivalsAbove({ board, rows, focused }: { board: Board; rows: readonly BoardRow[]; focused: string | null }) {
  const market = focused ?? board.project.mainMarket;
  const name = board.markets.find((m) => m.country === market)?.name ?? market.toUpperCase();
  const cards = rivalCards(competitorRowsFor(board, market));
  return (
    <section className="rivalsAbove" aria-label={`Apps ranking above you in ${name}`}>
      <h2 className="folderName">
        Apps ranking above you in {name} <span className="faint num">{cards.length}</span>
      </h2>
      {cards.length === 0 ? (
        <p className="faint">No app outranks you on shared phrases in {name}. Check another market from the cards above.</p>
      ) : (
        <ul className="rivalGrid">
          {cards.map((rival) => (
            <RivalCard key={rival.app.id} board={board} rows={rows} market={market} rival={rival} />
          ))}
        </ul>
      )}
    </section>
  );
}
