import { useQuery } from "@tanstack/react-query";
import { CornerDownLeft, Search } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { useDispatchAction } from "../api/dispatchAction";
import { reads } from "../cache/reads";
import { AppIcon } from "../ui/AppIcon";
import { useFocusTrap } from "../ui/focusTrap";
import { useCurrentProject } from "./currentProject";
import { paletteEntries, type PaletteHandlers } from "./paletteEntries";
import { uiStore } from "../state/uiStore";

export function CommandPalette() {
  const ui = uiStore();
  const { project, projects } = useCurrentProject();
  const theme = useQuery(reads.snapshot()).data?.settings.theme ?? "system";
  const action = useDispatchAction();
  const [input, setInput] = useState("");
  const [highlight, setHighlight] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const close = () => ui.setPalette(false);
  useFocusTrap(box, true, close);

  const handlers: PaletteHandlers = {
    addApp: () => ui.setAddProject(true),
    checkRanks: (projectId) => action.mutate({ type: "check.run", projectId }),
    switchStore: ui.setStore,
    setTheme: (value) => action.mutate({ type: "settings.save", settings: { theme: value } }),
    openAssistant: (draft) => ui.setAssistant(true, draft),
    go: ui.go,
    selectProject: (id) => ui.selectProject(id),
  };
  const entries = paletteEntries(input, { store: ui.store, theme, project, projects }, handlers);
  // Keep the highlighted entry in view while moving with the arrow keys.
  useEffect(() => {
    box.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: "nearest" });
  }, [highlight, input]);

  const run = (index: number) => {
    const entry = entries[index];
    if (!entry) return;
    close();
    entry.run();
  };

  // The arrows walk the entries and Enter runs one, from the field or from
  // the list itself, which takes the focus too so it can be scrolled.
  const walk = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown") {
      event.preventDefault();
      setHighlight((h) => Math.min(entries.length - 1, h + 1));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setHighlight((h) => Math.max(0, h - 1));
    } else if (event.key === "Enter") {
      event.preventDefault();
      run(highlight);
    }
  };

  return createPortal(
    <div
      className="overlay paletteOverlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div ref={box} role="dialog" aria-modal="true" aria-label="Command palette" tabIndex={-1} className="palette">
        <div className="paletteSearch">
          <Search size={16} className="faint" aria-hidden="true" />
          <input
            className="paletteInput"
            data-autofocus
            aria-label="Command"
            aria-controls="palette-list"
            aria-activedescendant={entries[highlight] ? `palette-${entries[highlight].id}` : undefined}
            placeholder="Jump to a screen, run an action, or type / for the assistant"
            value={input}
            onChange={(event) => {
              setInput(event.target.value);
              setHighlight(0);
            }}
            onKeyDown={walk}
          />
        </div>
        <div className="paletteList" id="palette-list" role="listbox" aria-label="Entries" tabIndex={0} onKeyDown={walk}>
          {entries.length === 0 ? (
            <p className="paletteEmpty muted">Nothing matches. Try / for assistant commands.</p>
          ) : (
            entries.map((entry, index) => (
              <div
                key={entry.id}
                id={`palette-${entry.id}`}
                role="option"
                aria-selected={index === highlight}
                className="paletteItem"
                onMouseMove={() => setHighlight(index)}
                onClick={() => run(index)}
              >
                {entry.project ? <AppIcon name={entry.project.name} size={20} imageUrl={entry.project.iconUrl} /> : null}
                <span className={entry.project ? "paletteLabel truncate blur-sensitive" : "paletteLabel truncate"}>{entry.label}</span>
                {entry.hint ? <span className="paletteItemHint">{entry.hint}</span> : null}
                {index === highlight ? <CornerDownLeft size={14} className="faint" aria-hidden="true" /> : null}
              </div>
            ))
          )}
        </div>
        <div className="paletteFoot">
          <span>↑↓ to move</span>
          <span>↵ to run</span>
          <span>/ for assistant commands</span>
          <span>esc to close</span>
        </div>
      </div>
    </div>,
    document.body,
  );
}
