import { ChevronDown, ChevronRight } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { flushSync } from "react-dom";
import type { Board, MarketInfo, MetricDriver } from "../../api/types";
import { flagEmoji } from "../../format/time";
import { tabStop, moveFocus, type Position } from "./gridKeys";
import { HeatRow } from "./HeatRow";
import { metricIcons } from "./icons";
import { columnsWithin, columnWidth, KEYWORD_COLUMN, metricInfo, type Metric } from "./metrics";
import { sectionLabels } from "./sections";

export type OpenCell = { keywordId: string; country: string };
export type CellClick = OpenCell & { anchor: HTMLElement; byKeyboard: boolean };

type Props = {
  board: Board;
  markets: readonly MarketInfo[];
  metrics: readonly Metric[];
  driver: MetricDriver;
  open: OpenCell | null;
  onCell: (click: CellClick) => void;
};

// How far right, in the heat map's own pixels, the cells draw their figures:
// what has been scrolled to and the window's width, more than the grid shows.
const reachFrom = (scrolled: number) => scrolled + window.innerWidth;

const KEYS_HELP = "Arrow keys move between cells, Home and End jump to the row ends, Page Up and Page Down move five rows, Enter opens the details.";

// The keyword × market heat map, with one tab stop and arrow-key moves.
export function Heatmap({ board, markets, metrics, driver, open, onCell }: Props) {
  const [hiddenOpen, setHiddenOpen] = useState(false);
  const [focus, setFocus] = useState<Position | null>(null);
  const countries = useMemo(() => markets.map((m) => m.country), [markets]);
  const column = columnWidth(metrics);
  const template = `${KEYWORD_COLUMN}px repeat(${countries.length}, ${column}px)`;
  // Every cell is there (its name, its place in the keys' moves), but only
  // the markets near the view draw their figures: a wide board shows a few
  // of its markets at a time, and drawing all of them was about half of the
  // page's first view. Scrolling or a wider window draws more, before the
  // frame that shows them.
  const scroller = useRef<HTMLDivElement>(null);
  const [reach, setReach] = useState(() => reachFrom(0));
  const drawn = columnsWithin(reach, column, countries.length);
  const reveal = useCallback(() => {
    const next = reachFrom(scroller.current?.scrollLeft ?? 0);
    if (columnsWithin(next, column, countries.length) > drawn) flushSync(() => setReach(next));
  }, [column, countries.length, drawn]);
  useEffect(() => {
    window.addEventListener("resize", reveal);
    return () => window.removeEventListener("resize", reveal);
  }, [reveal]);
  const groups = board.sections.filter((s) => s.rows.length > 0);
  const shownRows = groups.flatMap((s) => (s.id === "hidden" && !hiddenOpen ? [] : s.rows));
  const tab = tabStop(focus, shownRows.length, countries.length);

  const cellAt = (target: EventTarget) => (target as HTMLElement).closest<HTMLElement>("[data-r][data-c]");
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const cell = cellAt(event.target);
    if (!cell) return;
    const at = { r: Number(cell.dataset.r), c: Number(cell.dataset.c) };
    const to = moveFocus(at, event.key, shownRows.length, countries.length, event.ctrlKey || event.metaKey);
    if (!to) return;
    event.preventDefault();
    event.currentTarget.querySelector<HTMLElement>(`[data-r="${to.r}"][data-c="${to.c}"]`)?.focus();
  };
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const cell = cellAt(event.target);
    if (!cell) return;
    const row = shownRows[Number(cell.dataset.r)];
    const country = countries[Number(cell.dataset.c)];
    if (row && country) onCell({ keywordId: row.keywordId, country, anchor: cell, byKeyboard: event.detail === 0 });
  };

  let r = 0;
  return (
    <div className="heatScroll" ref={scroller} onScroll={reveal}>
      <div
        role="grid"
        aria-label="Rankings heatmap"
        aria-description={KEYS_HELP}
        className="heatmap"
        onKeyDown={onKeyDown}
        onClick={onClick}
        onFocus={(event) => {
          const cell = cellAt(event.target);
          if (cell) setFocus({ r: Number(cell.dataset.r), c: Number(cell.dataset.c) });
        }}
      >
        <HeatColumns markets={markets} metrics={metrics} mainMarket={board.project.mainMarket} template={template} />
        {groups.map((section) => {
          const collapsed = section.id === "hidden" && !hiddenOpen;
          const head = `${sectionLabels[section.id]} `;
          const rows = collapsed ? [] : section.rows;
          const start = r;
          r += rows.length;
          return (
            <div role="rowgroup" key={section.id} aria-label={sectionLabels[section.id]}>
              <div role="row" className="heatSection">
                <div role="columnheader">
                  {section.id === "hidden" ? (
                    <button type="button" className="sectionToggle" aria-expanded={hiddenOpen} onClick={() => setHiddenOpen(!hiddenOpen)}>
                      {hiddenOpen ? <ChevronDown size={13} /> : <ChevronRight size={13} />}
                      {head}
                      <span className="faint num">{section.rows.length}</span>
                    </button>
                  ) : (
                    <>
                      {head}
                      <span className="faint num">{section.rows.length}</span>
                    </>
                  )}
                </div>
              </div>
              {rows.map((row, i) => (
                <HeatRow
                  key={row.keywordId}
                  row={row}
                  r={start + i}
                  countries={countries}
                  metrics={metrics}
                  template={template}
                  driver={driver}
                  openCountry={open?.keywordId === row.keywordId ? open.country : null}
                  tabCol={tab.r === start + i ? tab.c : null}
                  drawn={drawn}
                />
              ))}
            </div>
          );
        })}
      </div>
    </div>
  );
}

// The markets' heads, drawn again only when the markets or metrics change.
const HeatColumns = memo(function HeatColumns({
  markets,
  metrics,
  mainMarket,
  template,
}: {
  markets: readonly MarketInfo[];
  metrics: readonly Metric[];
  mainMarket: string;
  template: string;
}) {
  return (
    <div role="row" className="heatRow heatColumns" style={{ gridTemplateColumns: template }}>
      <div role="columnheader" className="heatCorner">
        Keyword
      </div>
      {markets.map((m) => {
        const main = m.country === mainMarket;
        return (
          <div
            key={m.country}
            role="columnheader"
            className={main ? "heatMarket main" : "heatMarket"}
            title={main ? `${m.name} (main market)` : m.name}
          >
            <span className="heatMarketName">
              <span aria-hidden="true">{flagEmoji(m.country)}</span> <strong>{m.country.toUpperCase()}</strong>{" "}
              {/* A rank-only column has room for the code alone: a name cut to one
                  letter says nothing, so it is left to the hover and to screen readers. */}
              <span className={metrics.length > 1 ? "truncate faint" : "visually-hidden"}>{m.name}</span>
            </span>
            <span className="zoneCaptions">
              {metrics.map((metric) => {
                const Icon = metricIcons[metric];
                return (
                  <span key={metric} className={`zone zone-${metric}`} title={metricInfo[metric].help}>
                    {Icon ? <Icon size={10} aria-label={metricInfo[metric].label} /> : "Rank"}
                  </span>
                );
              })}
            </span>
          </div>
        );
      })}
    </div>
  );
});
