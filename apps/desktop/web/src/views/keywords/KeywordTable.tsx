import { ArrowDown, ArrowUp } from "lucide-react";
import type { MarketInfo } from "../../api/types";
import { COLUMNS, nextSort, type Sort, type TableRow } from "./keywordTable";
import { KeywordRow } from "./KeywordRow";

type Props = {
  rows: readonly TableRow[];
  markets: readonly MarketInfo[];
  sort: Sort;
  onSort: (sort: Sort) => void;
  expanded: ReadonlySet<string>;
  duplicates: Map<string, Map<string, string>>;
  noPopularity: string;
  onExpand: (id: string) => void;
  onRemove: (row: TableRow) => void;
};

export function KeywordTable({ rows, markets, sort, onSort, expanded, duplicates, noPopularity, onExpand, onRemove }: Props) {
  return (
    <div className="tableScroll">
      <table className="dataTable keywordTable" aria-label="Keywords">
        <thead>
          <tr>
            {COLUMNS.map((column) => {
              const sorted = sort?.key === column.key;
              return (
                <th
                  key={column.key}
                  className={column.numeric ? "right" : undefined}
                  aria-sort={sorted ? (sort.descending ? "descending" : "ascending") : "none"}
                  title={column.hover}
                >
                  <button type="button" className="sortBtn" onClick={() => onSort(nextSort(sort, column))}>
                    {/* Heads may wrap, but not before a number ("Top 10"). */}
                    {column.label.replace(/ (?=\d)/g, "\u00a0")}
                    {sorted ? sort.descending ? <ArrowDown size={12} aria-hidden="true" /> : <ArrowUp size={12} aria-hidden="true" /> : null}
                  </button>
                </th>
              );
            })}
            <th>
              <span className="visually-hidden">Actions</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <KeywordRow
              key={row.keywordId}
              row={row}
              markets={markets}
              expanded={expanded.has(row.keywordId)}
              duplicates={duplicates.get(row.keywordId)}
              noPopularity={noPopularity}
              onExpand={onExpand}
              onRemove={onRemove}
            />
          ))}
        </tbody>
      </table>
    </div>
  );
}
