import { PanelRightClose, Users } from "lucide-react";
import { useState } from "react";
import type { Board } from "../../api/types";
import { Button } from "../../ui/Button";
import { Tabs } from "../../ui/Tabs";
import { CompetitorItem } from "./CompetitorItem";
import { competitorRowsFor, readPanelChoice, rowsForTab, writePanelShown, type CompetitorTab } from "./competitorRows";
import { KEYWORD_COLUMN } from "./metrics";

const TABS: { value: CompetitorTab; label: string }[] = [
  { value: "losing_to", label: "Ahead of you" },
  { value: "ahead_of", label: "Behind you" },
  { value: "top", label: "Leaders" },
];

const EMPTY: Record<CompetitorTab, string> = {
  losing_to: "No app consistently outranks you on shared phrases.",
  ahead_of: "You aren't ahead of any recurring rival yet.",
  top: "Run a check to see which apps show up across your phrases.",
};

const PANEL_WIDTH = 256;
// The space between the grid and the panel (`.gridWithPanel`'s gap).
const PANEL_GAP = 12;
// Beside the open panel the grid still shows this many whole markets.
const MARKETS_BESIDE = 4;

// Whether a row `width` wide holds the panel beside a grid that still shows
// its markets (up to four) whole, `column` px each.
export function roomForPanel(width: number, markets: number, column: number): boolean {
  const grid = KEYWORD_COLUMN + 2 + Math.min(markets, MARKETS_BESIDE) * column;
  return width >= grid + PANEL_GAP + PANEL_WIDTH;
}

// The apps that recur in the project's results, beside the grid. Until the
// user chooses, it opens only where it leaves the grid its room.
export function CompetitorsPanel({ board, market, room, onMarket }: { board: Board; market: string; room: boolean; onMarket: (country: string) => void }) {
  const [chosen, setChosen] = useState<boolean | null>(null);
  const shown = chosen ?? readPanelChoice() ?? room;
  const [tab, setTab] = useState<CompetitorTab>("losing_to");
  const show = (value: boolean) => {
    setChosen(value);
    writePanelShown(value);
  };
  if (!shown) {
    return (
      <Button className="panelShow" variant="ghost" icon={<Users size={16} />} aria-label="Show competitors" title="Show competitors" onClick={() => show(true)} />
    );
  }
  const name = board.markets.find((m) => m.country === market)?.name ?? market.toUpperCase();
  const rows = rowsForTab(competitorRowsFor(board, market), tab);
  return (
    <section className="competitorsPanel" aria-label="Competitors" style={{ width: PANEL_WIDTH }}>
      <div className="panelHead">
        <h2>Competitors</h2>
        <Button size="sm" variant="ghost" icon={<PanelRightClose size={15} />} aria-label="Hide competitors" title="Hide competitors" onClick={() => show(false)} />
      </div>
      <select className="input" aria-label="Competitor market" value={market} onChange={(e) => onMarket(e.target.value)}>
        {board.markets.map((m) => (
          <option key={m.country} value={m.country}>
            {m.name}
            {m.country === board.project.mainMarket ? " (main)" : ""}
          </option>
        ))}
      </select>
      <Tabs label="Competitor view" tabs={TABS} value={tab} onChange={setTab} />
      {rows.length === 0 ? (
        <p className="faint">{EMPTY[tab]}</p>
      ) : (
        <ul className="competitorList" aria-label={`Competitors in ${name}`}>
          {rows.map((row) => (
            <CompetitorItem key={row.app.id} row={row} />
          ))}
        </ul>
      )}
    </section>
  );
}
