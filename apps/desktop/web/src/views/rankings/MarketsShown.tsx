import { ChevronDown } from "lucide-react";
import { useRef, useState } from "react";
import type { MarketInfo } from "../../api/types";
import { formatOne } from "../../format/numbers";
import { flagEmoji } from "../../format/time";
import { Button } from "../../ui/Button";
import { Popover } from "../../ui/Popover";
import { byPotential, normaliseShown, toggleShown, topByPotential } from "./shownMarkets";

const TOPS = [5, 10, 18];

// "Markets {shown}/{all}": which markets the grid shows, nothing else.
export function MarketsShown({
  markets,
  main,
  shown,
  onChange,
}: {
  markets: readonly MarketInfo[];
  main: string;
  shown: string[] | null;
  onChange: (shown: string[] | null) => void;
}) {
  const anchor = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  const [filter, setFilter] = useState("");
  const all = markets.map((m) => m.country);
  const current = shown ?? all;
  const set = (next: string[]) => onChange(normaliseShown(all, next));
  const text = filter.trim().toLowerCase();
  const listed = byPotential(markets).filter((m) => !text || m.name.toLowerCase().includes(text) || m.country.includes(text));
  return (
    <>
      <Button ref={anchor} size="sm" onClick={() => setOpen(!open)} aria-expanded={open}>
        Markets {current.length}/{all.length}
        <ChevronDown size={13} aria-hidden="true" />
      </Button>
      <Popover anchor={anchor.current} open={open} onClose={() => setOpen(false)} width={320} label="Markets shown in the grid">
        <div className="subset">
          <input className="input" aria-label="Filter markets" placeholder="Filter markets" value={filter} onChange={(e) => setFilter(e.target.value)} />
          <div className="quickRow">
            {TOPS.filter((n) => markets.length > n).map((n) => (
              <Button key={n} size="sm" onClick={() => set(topByPotential(markets, n, main))}>
                Top {n} by potential
              </Button>
            ))}
            <Button size="sm" onClick={() => set(all)}>
              All {all.length}
            </Button>
          </div>
          {listed.length === 0 ? (
            <p className="faint">No market matches “{filter}”.</p>
          ) : (
            <ul className="checkList">
              {listed.map((m) => (
                <li key={m.country}>
                  <label className="checkRow">
                    <input type="checkbox" checked={current.includes(m.country)} onChange={() => set(toggleShown(all, current, m.country))} />
                    <span aria-hidden="true">{flagEmoji(m.country)}</span>
                    <span className="truncate">{m.name}</span>
                    <span className="faint num code" title="Market potential (US = 10)">
                      {formatOne(m.potential, true)}
                    </span>
                  </label>
                </li>
              ))}
            </ul>
          )}
          <p className="faint">Only changes what the grid shows. Tracking and checks stay the same.</p>
        </div>
      </Popover>
    </>
  );
}
