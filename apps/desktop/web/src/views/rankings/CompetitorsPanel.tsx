import { PanelRightClose, Users } from "lucide-react";
import { useState } from "react";
import type { Board } from "../../api/types";
import { Button } from "../../ui/Button";
import { Tabs } from "../../ui/Tabs";
import { useMediaQuery } from "../../ui/useMediaQuery";
import { CompetitorItem } from "./CompetitorItem";
import { competitorRowsFor, readPanelShown, rowsForTab, writePanelShown, type CompetitorTab } from "./competitorRows";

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

// Narrower windows leave the grid too little room beside the panel: there
// it starts closed.
const ROOMY = "(min-width: 1200px)";

// The apps that recur in the project's results, beside the grid.
export function CompetitorsPanel({ board, market, onMarket }: { board: Board; market: string; onMarket: (country: string) => void }) {
  const roomy = useMediaQuery(ROOMY);
  // The user's choice in this view wins over the width.
  const [chosen, setChosen] = useState<boolean | null>(null);
  const shown = chosen ?? (roomy && readPanelShown());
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
    <section className="competitorsPanel" aria-label="Competitors">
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
