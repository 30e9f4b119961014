import { useState } from "react";
import type { Store } from "../../api/types";
import { Button } from "../../ui/Button";
import { MarketPicker } from "../markets/MarketPicker";
import { countOf } from "../../format/text";

// "Tracking {n} markets" with the picker behind a toggle. No markets at all
// still tracks the app's main market (the link's country, else the United
// States), and says so.
export function MarketsBlock({ store, markets, onChange }: { store: Store; markets: string[]; onChange: (codes: string[]) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="marketsBlock">
      <div className="folderHead">
        <span>{markets.length === 0 ? "Tracking the main market only" : `Tracking ${countOf(markets.length, "market")}`}</span>
        <Button size="sm" variant="ghost" aria-expanded={open} onClick={() => setOpen(!open)}>
          {open ? "Hide markets" : "Change markets"}
        </Button>
      </div>
      {open ? <MarketPicker store={store} selected={markets} onChange={onChange} /> : null}
    </div>
  );
}
