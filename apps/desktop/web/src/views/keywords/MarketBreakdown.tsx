import { RotateCcw } from "lucide-react";
import { useEffect, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { BoardRow, Cell, MarketInfo } from "../../api/types";
import { flagEmoji } from "../../format/time";
import { Tag, VerdictTag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { RankDelta } from "../../ui/RankDelta";
import { MetricCells, shownRank } from "../shared/MetricCells";

function PhraseEditor({ keywordId, market, cell }: { keywordId: string; market: MarketInfo; cell: Cell }) {
  const send = useDispatchAction();
  const [text, setText] = useState(cell.phrase);
  useEffect(() => setText(cell.phrase), [cell.phrase]);
  const commit = () => {
    const phrase = text.trim();
    if (!phrase) return setText(cell.phrase);
    if (phrase !== cell.phrase) send.mutate({ type: "term.set", keywordId, market: market.country, phrase });
  };
  return (
    <span className="phraseEditor">
      <input
        className="input compact blur-sensitive"
        aria-label={`Phrase in ${market.name}`}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "Enter") e.currentTarget.blur();
          if (e.key === "Escape") setText(cell.phrase);
        }}
      />
      {cell.overridden ? (
        <>
          <Tag>custom</Tag>
          <Button
            size="sm"
            variant="ghost"
            icon={<RotateCcw size={13} />}
            aria-label={`Reset phrase in ${market.name}`}
            title="Use the default phrase"
            onClick={() => send.mutate({ type: "term.set", keywordId, market: market.country, phrase: "" })}
          />
        </>
      ) : null}
    </span>
  );
}

// One keyword's phrase, rank and figures in every market.
export function MarketBreakdown({ row, markets, duplicates }: { row: BoardRow; markets: readonly MarketInfo[]; duplicates?: Map<string, string> }) {
  return (
    <table className="dataTable compactTable" aria-label={`${row.label} by market`}>
      <thead>
        <tr>
          <th>Market</th>
          <th>Search phrase</th>
          <th>Rank</th>
          <th>Est. volume</th>
          <th>Difficulty</th>
          <th>Popularity</th>
          <th>Verdict</th>
        </tr>
      </thead>
      <tbody>
        {markets.map((m) => {
          const cell = row.cells[m.country];
          if (!cell) return null;
          const other = duplicates?.get(m.country);
          return (
            <tr key={m.country}>
              <td>
                <span aria-hidden="true">{flagEmoji(m.country)}</span> {m.name}
              </td>
              <td>
                <PhraseEditor keywordId={row.keywordId} market={m} cell={cell} />
                {other ? (
                  <span title={`“${row.label}” and “${other}” use the same phrase in ${m.name}, so the store sees one search. Give one of them its own phrase here.`}>
                    <Tag color="var(--warn)">Same as “{other}”</Tag>
                  </span>
                ) : null}
              </td>
              <td className="num">
                {shownRank(cell)} <RankDelta now={cell.rank} before={cell.prevRank} />
              </td>
              <MetricCells cell={cell} />
              <td>
                <VerdictTag verdict={cell.verdict} />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
