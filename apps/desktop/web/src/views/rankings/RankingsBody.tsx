import { useQuery } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { useMemo, useState } from "react";
import type { Board } from "../../api/types";
import { reads } from "../../cache/reads";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { EmptyState } from "../../ui/EmptyState";
import { Segmented } from "../../ui/Segmented";
import { listingMarkers } from "../../ui/sparkline";
import { useWidth } from "../../ui/useWidth";
import { CompetitorsPanel, roomForPanel } from "./CompetitorsPanel";
import { gridMetrics } from "./gridMetrics";
import { Heatmap, type CellClick } from "./Heatmap";
import { KeywordPopover, type Detail } from "./KeywordPopover";
import { Legend } from "./Legend";
import { MarketStrip } from "./MarketStrip";
import { MarketsShown } from "./MarketsShown";
import { columnWidth } from "./metrics";
import { MetricToggles } from "./MetricToggles";
import { RankingsTable } from "./RankingsTable";
import { RivalsAbove } from "./RivalsAbove";
import { rowCount, visibleRows } from "./sections";
import { gridMarkets } from "./shownMarkets";

type Layout = "grid" | "table";

// The board: strip, toolbar, then the heat map or the table.
export function RankingsBody({ board, layout, onLayout }: { board: Board; layout: Layout; onLayout: (layout: Layout) => void }) {
  const snapshot = useQuery(reads.snapshot());
  const optimizer = useQuery(reads.optimizer(board.project.id));
  const metrics = gridMetrics((g) => g.shown);
  const driver = snapshot.data?.settings.metricDriver ?? "estimate";
  const [detail, setDetail] = useState<Detail | null>(null);
  const [pinned, setPinned] = useState(false);
  const [rivalMarket, setRivalMarket] = useState<string | null>(null);
  const [focusPick, setFocus] = useState<string | null>(null);
  const [shown, setShown] = useState<string[] | null>(null);
  const [gridRow, rowWidth] = useWidth<HTMLDivElement>();
  const focused = focusPick && board.markets.some((m) => m.country === focusPick) ? focusPick : null;
  // The same markets while the board and the choice stand, so the heat
  // map's rows (memoised) are not all drawn again on every render here.
  const markets = useMemo(() => gridMarkets(board.markets, focused, shown), [board.markets, focused, shown]);

  if (rowCount(board) === 0) {
    return (
      <EmptyState
        heading="No keywords yet"
        text="Add a few phrases people might type into the store search. Each one becomes a row here, with your rank, difficulty and demand in every market you track."
        actions={
          <Button variant="primary" icon={<Plus size={16} />} onClick={() => uiStore.getState().go("keywords")}>
            Add keywords
          </Button>
        }
      />
    );
  }

  const rows = visibleRows(board);
  const close = () => {
    setDetail(null);
    setPinned(false);
  };
  const onCell = (click: CellClick) => {
    setRivalMarket(click.country);
    const same = detail?.keywordId === click.keywordId && detail.country === click.country;
    if (same && !pinned) return close();
    setDetail(click);
  };
  // A refresh that draws the open cell anew keeps its details beside it;
  // they close with the cell.
  const anchorGone = () => {
    const cell = document.querySelector<HTMLElement>('[role="gridcell"][aria-expanded="true"]');
    if (cell) setDetail((now) => now && { ...now, anchor: cell });
    else close();
  };
  const switchLayout = (next: Layout) => {
    close();
    onLayout(next);
  };
  const competitorMarket = rivalMarket && board.markets.some((m) => m.country === rivalMarket) ? rivalMarket : board.project.mainMarket;
  const markers = listingMarkers(optimizer.data);
  const room = rowWidth !== null && roomForPanel(rowWidth, markets.length, columnWidth(metrics));

  return (
    <>
      {board.markets.length > 1 ? <MarketStrip rows={rows} markets={board.markets} focused={focused} onFocus={setFocus} /> : null}
      <div className="toolbar">
        <Segmented
          label="Layout"
          options={[
            { value: "grid", label: "Grid" },
            { value: "table", label: "Table" },
          ]}
          value={layout}
          onChange={switchLayout}
        />
        {layout === "grid" && board.markets.length > 1 ? (
          <MarketsShown markets={board.markets} main={board.project.mainMarket} shown={shown} onChange={setShown} />
        ) : null}
        {layout === "grid" ? (
          <>
            <MetricToggles />
            <span className="spacer" />
            <Legend difficulty={metrics.includes("difficulty")} popularityDriver={driver === "popularity"} />
          </>
        ) : null}
      </div>
      {layout === "table" ? (
        <>
          <RankingsTable board={board} rows={rows} focused={focused} markers={markers} />
          <RivalsAbove board={board} rows={rows} focused={focused} />
        </>
      ) : (
        // The grid goes in once the row's width is known: read from the
        // empty row it costs no layout of the grid, and the panel opens in
        // the grid's first frame where it has room.
        <div className="gridWithPanel" ref={gridRow}>
          {rowWidth === null ? null : (
            <>
              <Heatmap
                board={board}
                markets={markets}
                metrics={metrics}
                driver={driver}
                open={detail}
                onCell={onCell}
              />
              <CompetitorsPanel board={board} market={competitorMarket} room={room} onMarket={setRivalMarket} />
            </>
          )}
        </div>
      )}
      <KeywordPopover projectId={board.project.id} store={board.project.store} detail={detail} pinned={pinned} driver={driver} onPin={setPinned} onClose={close} onAnchorGone={anchorGone} />
    </>
  );
}
