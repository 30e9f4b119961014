import { useState } from "react";
import type { Board, BoardRow } from "../../api/types";
import { flagEmoji } from "../../format/time";
import { Tag, VerdictTag } from "../../ui/atoms";
import { RankDelta } from "../../ui/RankDelta";
import { Segmented } from "../../ui/Segmented";
import { Sparkline } from "../../ui/Sparkline";
import type { Marker } from "../../ui/sparkline";
import { MetricCells, shownRank } from "../shared/MetricCells";
import { VerdictSelect } from "../shared/VerdictSelect";
import type { VerdictFilter } from "../shared/verdicts";
import { sourceInfo } from "./icons";
import { tableGroups, type Grouping, type Line, type LineSort } from "./tableLines";
import { TopFive } from "./TopFive";

const SORTS: { value: LineSort; label: string }[] = [
  { value: "board", label: "Board order" },
  { value: "rank", label: "Best rank first" },
  { value: "volume", label: "Highest volume first" },
  { value: "difficulty", label: "Easiest first" },
  { value: "verdict", label: "By verdict" },
];
const COLUMNS = 8;

function LineRow({ line, grouping, projectId, markers }: { line: Line; grouping: Grouping; projectId: string; markers: Marker[] }) {
  const { row, market, cell } = line;
  return (
    <tr>
      <td>
        {grouping === "keyword" ? (
          <>
            <span aria-hidden="true">{flagEmoji(market.country)}</span> {market.name}
            {cell.phrase !== row.label ? <span className="faint blur-sensitive"> “{cell.phrase}”</span> : null}
          </>
        ) : (
          <span className="blur-sensitive">{row.label}</span>
        )}
      </td>
      <td>
        <span className="rankInner">
          <strong className="num">{shownRank(cell)}</strong>
          <RankDelta now={cell.rank} before={cell.prevRank} />
          <Sparkline points={cell.history} markers={markers} width={56} height={18} />
        </span>
      </td>
      <MetricCells cell={cell} />
      <td>
        <TopFive projectId={projectId} line={line} />
      </td>
      <td>
        <VerdictTag verdict={cell.verdict} />
      </td>
      <td>
        <Tag>{sourceInfo[row.source].short}</Tag>
      </td>
    </tr>
  );
}

// The board as a grouped table, one line per keyword and market.
export function RankingsTable({ board, rows, focused, markers }: { board: Board; rows: BoardRow[]; focused: string | null; markers: Marker[] }) {
  const [grouping, setGrouping] = useState<Grouping>("keyword");
  const [verdict, setVerdict] = useState<VerdictFilter>("any");
  const [sort, setSort] = useState<LineSort>("board");
  const groups = tableGroups(rows, board.markets, grouping, verdict, sort, focused);
  const focusName = focused ? (board.markets.find((m) => m.country === focused)?.name ?? focused.toUpperCase()) : null;
  return (
    <div className="rankTable">
      <div className="toolbar">
        <span className="faint">Group by</span>
        <Segmented
          label="Group by"
          options={[
            { value: "keyword", label: "Keyword" },
            { value: "market", label: "Market" },
          ]}
          value={grouping}
          onChange={setGrouping}
        />
        <VerdictSelect value={verdict} onChange={setVerdict} />
        <select className="input compact" aria-label="Sort rows" value={sort} onChange={(e) => setSort(e.target.value as LineSort)}>
          {SORTS.map((s) => (
            <option key={s.value} value={s.value}>
              {s.label}
            </option>
          ))}
        </select>
        {focusName ? <span className="faint">Showing {focusName} only</span> : null}
      </div>
      <div className="tableScroll">
        <table className="dataTable" aria-label="Keyword detail table">
          <caption className="visually-hidden">
            Rank, demand, difficulty, leading apps and verdict for every tracked phrase, grouped by {grouping}.
          </caption>
          <thead>
            <tr>
              <th>{grouping === "keyword" ? "Market" : "Keyword"}</th>
              <th>Rank</th>
              <th>Volume</th>
              <th>Difficulty</th>
              <th>Popularity</th>
              <th>Top 5</th>
              <th>Verdict</th>
              <th>Source</th>
            </tr>
          </thead>
          {groups.length === 0 ? (
            <tbody>
              <tr>
                <td colSpan={COLUMNS} className="faint">
                  Nothing matches this verdict here. Pick another verdict or market.
                </td>
              </tr>
            </tbody>
          ) : (
            groups.map((group) => (
              <tbody key={group.key} aria-label={group.title}>
                <tr className="groupHead">
                  <th colSpan={COLUMNS} className={grouping === "keyword" ? "blur-sensitive" : undefined}>
                    {group.title}
                  </th>
                </tr>
                {group.lines.map((line) => (
                  <LineRow key={line.key} line={line} grouping={grouping} projectId={board.project.id} markers={markers} />
                ))}
              </tbody>
            ))
          )}
        </table>
      </div>
    </div>
  );
}
