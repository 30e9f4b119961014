import { useQuery } from "@tanstack/react-query";
import { useState, type KeyboardEvent } from "react";
import { commandClient } from "../../api/commandClient";
import { normalizeError, unreachableText } from "../../api/errors";
import type { Store } from "../../api/types";
import { queryKeys } from "../../cache/queryKeys";
import { reads } from "../../cache/reads";
import { storeNames, storePeers } from "../../format/labels";
import { formatCompact, formatNumber } from "../../format/numbers";
import { AppIcon } from "../../ui/AppIcon";
import { Button } from "../../ui/Button";
import { ErrorNote } from "../../ui/ErrorNote";
import { Spinner } from "../../ui/Spinner";
import { OwnApps } from "./OwnApps";
import { useDebounced } from "./useDebounced";

const DEBOUNCE_MS = 300;
const MIN_TERM = 2;
const STOPS = "input[data-search-field], button[data-add]:not([disabled])";

type Props = {
  store: Store;
  busy: string | null;
  onAdd: (appId: string, fromSearch: boolean) => void;
  onAddAll: () => void;
  onConnect: () => void;
};

// Arrow keys walk from the field through the enabled Add buttons.
function walk(event: KeyboardEvent<HTMLDivElement>) {
  if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
  const stops = [...event.currentTarget.querySelectorAll<HTMLElement>(STOPS)];
  const at = stops.indexOf(document.activeElement as HTMLElement);
  if (at < 0) return;
  event.preventDefault();
  stops[Math.max(0, Math.min(stops.length - 1, at + (event.key === "ArrowDown" ? 1 : -1)))].focus();
}

export function SearchTab({ store, busy, onAdd, onAddAll, onConnect }: Props) {
  const [text, setText] = useState("");
  const [country, setCountry] = useState("us");
  const [touched, setTouched] = useState(false);
  const term = useDebounced(text.trim(), DEBOUNCE_MS);
  const markets = useQuery(reads.markets(store)).data ?? [];
  const search = useQuery({
    queryKey: queryKeys.search(store, country, term),
    queryFn: () => commandClient.searchStore({ store, term, country }),
    enabled: term.length >= MIN_TERM,
  });
  const name = storeNames[store];
  return (
    <div className="searchBlock" onKeyDown={walk}>
      <div className="searchRow">
        <label className="field grow">
          <span className="label">{store === "apple" ? "Search the App Store" : "Search Google Play"}</span>
          <input
            className="input"
            data-search-field
            autoFocus
            placeholder="App name, developer, or a keyword"
            value={text}
            onFocus={() => setTouched(true)}
            onChange={(e) => setText(e.target.value)}
          />
        </label>
        <label className="field countryField">
          <span className="label">Country</span>
          <select className="input" value={country} onChange={(e) => setCountry(e.target.value)}>
            {markets.map((m) => (
              <option key={m.country} value={m.country}>
                {m.name}
              </option>
            ))}
          </select>
        </label>
      </div>
      {touched ? <OwnApps store={store} filter={text} busy={busy} onAdd={(id) => onAdd(id, false)} onAddAll={onAddAll} onConnect={onConnect} /> : null}
      {term.length < MIN_TERM ? null : search.isFetching && !search.data ? (
        <p className="faint">
          <Spinner /> Searching
        </p>
      ) : search.isError ? (
        <ErrorNote failure={search.error} text={unreachableText(normalizeError(search.error), storePeers[store])} />
      ) : search.data && search.data.length === 0 ? (
        <p className="faint">
          No apps match “{term}” in {name}. Try the app's exact name or paste its link.
        </p>
      ) : search.data ? (
        <section aria-label={`${name} results`}>
          <span className="menuCaption">{name} results</span>
          <ul className="results" aria-label="Search results">
            {search.data.map((app) => (
              <li key={app.id} className="consoleApp">
                <AppIcon name={app.name} imageUrl={app.iconUrl} size={32} />
                <span className="appText">
                  <span className="truncate">{app.name}</span>
                  <span className="faint truncate">
                    {app.developer ?? "Unknown developer"}, {formatCompact(app.ratingCount)} ratings
                    {app.installs !== null ? `, ${formatNumber(app.installs)}+ installs` : ""}
                  </span>
                </span>
                <Button size="sm" data-add aria-label={`Add ${app.name}`} loading={busy === app.id} onClick={() => onAdd(app.id, true)}>
                  Add
                </Button>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
    </div>
  );
}
