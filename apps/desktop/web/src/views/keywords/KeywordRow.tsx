import { ChevronDown, ChevronRight, Eye, EyeOff, Languages, Pencil, Trash2 } from "lucide-react";
import { memo, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { MarketInfo } from "../../api/types";
import { formatCompact } from "../../format/numbers";
import { normaliseLabel } from "../../format/text";
import { VerdictTag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { sourceInfo } from "../rankings/icons";
import type { TableRow } from "./keywordTable";
import { MarketBreakdown } from "./MarketBreakdown";
import { countOf } from "../../format/text";

const COLUMN_COUNT = 12;
const shortDate = new Intl.DateTimeFormat("en-US", { month: "short", day: "numeric" });
const dash = (n: number | null) => (n === null ? "–" : String(n));

type Props = {
  row: TableRow;
  markets: readonly MarketInfo[];
  expanded: boolean;
  duplicates: Map<string, string> | undefined;
  // Why a keyword without popularity has none.
  noPopularity: string;
  onExpand: (id: string) => void;
  onRemove: (row: TableRow) => void;
};

function RenameField({ row, onDone }: { row: TableRow; onDone: () => void }) {
  const send = useDispatchAction();
  const finish = (text: string | null) => {
    const label = text === null ? "" : normaliseLabel(text);
    if (label && label !== row.label) send.mutate({ type: "keyword.update", id: row.keywordId, label });
    onDone();
  };
  return (
    <input
      className="input compact"
      aria-label={`Rename ${row.label}`}
      defaultValue={row.label}
      autoFocus
      onBlur={(e) => finish(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") finish(e.currentTarget.value);
        if (e.key === "Escape") finish(null);
      }}
    />
  );
}

// One keyword with its summary, its row buttons and, expanded, its markets.
export const KeywordRow = memo(function KeywordRow({ row, markets, expanded, duplicates, noPopularity, onExpand, onRemove }: Props) {
  const send = useDispatchAction();
  const [renaming, setRenaming] = useState(false);
  const s = row.summary;
  const dupes = duplicates?.size ?? 0;
  const hidden = row.section === "hidden";
  return (
    <>
      <tr data-keyword={row.label}>
        <td>
          <span className="kwInner">
          <Button
            size="sm"
            variant="ghost"
            icon={expanded ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
            aria-label={`${expanded ? "Collapse" : "Expand"} ${row.label} by market`}
            aria-expanded={expanded}
            onClick={() => onExpand(row.keywordId)}
          />
          {renaming ? <RenameField row={row} onDone={() => setRenaming(false)} /> : <span className="blur-sensitive truncate">{row.label}</span>}
          {dupes ? (
            <span className="dupe" title={`Same phrase as another keyword in ${countOf(dupes, "market")}. Expand to see where.`}>
              {countOf(dupes, "duplicate")}
            </span>
          ) : null}
          </span>
        </td>
        <td>
          <VerdictTag verdict={s.verdict} />
        </td>
        <td className="num right">
          {s.top10}/{s.markets}
        </td>
        <td className="num right">{dash(s.bestRank)}</td>
        <td className="num right">{dash(s.avgVolume)}</td>
        <td className="num right">{dash(s.avgDifficulty)}</td>
        <td className="num right" title={s.avgPopularity === null ? noPopularity : undefined}>
          {dash(s.avgPopularity)}
        </td>
        <td className="num right">{formatCompact(s.reviewsMedian)}</td>
        <td className="num right">{s.markets}</td>
        <td>{shortDate.format(new Date(s.addedAt))}</td>
        <td>{sourceInfo[row.source].short}</td>
        <td className="right">
          <span className="rowButtons">
          <Button size="sm" variant="ghost" icon={<Pencil size={13} />} aria-label={`Rename ${row.label}`} title="Rename" onClick={() => setRenaming(true)} />
          <Button
            size="sm"
            variant="ghost"
            icon={<Languages size={13} />}
            aria-label={`Translate ${row.label} for all markets`}
            title="Translate for all markets"
            onClick={() => send.mutate({ type: "keyword.localize", id: row.keywordId })}
          />
          <Button
            size="sm"
            variant="ghost"
            icon={hidden ? <Eye size={13} /> : <EyeOff size={13} />}
            aria-label={`${hidden ? "Show" : "Hide"} ${row.label}`}
            title={hidden ? "Show" : "Hide"}
            onClick={() => send.mutate({ type: "keyword.hide", id: row.keywordId, hidden: !hidden })}
          />
          <Button size="sm" variant="ghost" icon={<Trash2 size={13} />} aria-label={`Remove ${row.label}`} title="Remove" onClick={() => onRemove(row)} />
          </span>
        </td>
      </tr>
      {expanded ? (
        <tr className="breakdownRow">
          <td colSpan={COLUMN_COUNT}>
            <MarketBreakdown row={row} markets={markets} duplicates={duplicates} />
          </td>
        </tr>
      ) : null}
    </>
  );
});
