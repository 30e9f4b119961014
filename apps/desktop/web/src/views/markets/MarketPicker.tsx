import { useQuery } from "@tanstack/react-query";
import "./markets.css";
import { useState } from "react";
import type { Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { formatOne } from "../../format/numbers";
import { flagEmoji } from "../../format/time";
import { Button } from "../../ui/Button";
import {
  FILTER_OVER,
  POTENTIAL_HELP,
  QUICK_PICKS,
  estimatedUsers,
  listedMarkets,
  toggleCode,
  topMarkets,
  usersHelp,
  usersSuffix,
  usersText,
} from "./marketPicker";

type Props = { store: Store; selected: readonly string[]; onChange: (codes: string[]) => void; label?: string };

// The store's markets as checkboxes; the selection belongs to the caller.
export function MarketPicker({ store, selected, onChange, label = "Markets" }: Props) {
  const table = useQuery(reads.markets(store)).data ?? [];
  const [filter, setFilter] = useState("");
  const [sort, setSort] = useState<"name" | "potential">("name");
  const listed = listedMarkets(table, filter, sort);
  return (
    <fieldset className="marketPicker">
      <legend className="visually-hidden">{label}</legend>
      <div className="pickerHead">
        <strong>{label}</strong>
        <span className="faint">{selected.length} selected</span>
        <span className="spacer" />
        <Button size="sm" variant="ghost" onClick={() => onChange(table.map((m) => m.country))}>
          All
        </Button>
        <Button size="sm" variant="ghost" onClick={() => onChange(table.filter((m) => m.englishSearch).map((m) => m.country))}>
          English-searching
        </Button>
        <Button size="sm" variant="ghost" onClick={() => onChange([])}>
          None
        </Button>
      </div>
      <div className="pickerTools">
        {table.length > FILTER_OVER ? (
          <input
            className="input compact"
            aria-label="Filter markets"
            placeholder="Filter by country or language"
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
          />
        ) : null}
        <span role="group" aria-label="Quick picks" className="quickRow">
          {QUICK_PICKS.filter((n) => n < table.length).map((n) => (
            <Button key={n} size="sm" title={`Select the ${n} markets with the highest potential`} onClick={() => onChange(topMarkets(table, n))}>
              Top {n}
            </Button>
          ))}
        </span>
        <Button size="sm" aria-pressed={sort === "potential"} title={POTENTIAL_HELP} onClick={() => setSort(sort === "name" ? "potential" : "name")}>
          Sort by potential
        </Button>
      </div>
      {listed.length === 0 && filter.trim() ? (
        <p className="faint">No market matches “{filter}”.</p>
      ) : (
        <ul className="pickerList">
          {listed.map((m) => {
            const users = usersText(estimatedUsers(m));
            const tip = [m.accessNote, `${POTENTIAL_HELP} ${m.name}: ${formatOne(m.potential, true)}`, `${usersHelp(store)} ${users}`]
              .filter(Boolean)
              .join("\n");
            return (
              <li key={m.country}>
                <label className="pickerRow" title={tip}>
                  <input type="checkbox" checked={selected.includes(m.country)} onChange={() => onChange(toggleCode(selected, m.country))} />
                  <span aria-hidden="true">{flagEmoji(m.country)}</span>
                  <span className="truncate">{m.name}</span>
                  <code className="pickerCode">
                    {m.country.toUpperCase()} <span className="visually-hidden">potential </span>
                    {formatOne(m.potential, true)}
                    <span className="visually-hidden">, </span> {users}
                    <span className="visually-hidden"> {usersSuffix(store)}</span>
                  </code>
                </label>
              </li>
            );
          })}
        </ul>
      )}
    </fieldset>
  );
}
