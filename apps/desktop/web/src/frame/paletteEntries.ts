import type { ProjectSummary, Store, Theme } from "../api/types";
import { slashCommands } from "../assistant/slashCommands";
import { storeNames } from "../format/labels";
import type { ViewId } from "../state/uiStore";
import { mainViews, shortcutText } from "./views";

export type PaletteEntry = {
  id: string;
  label: string;
  hint?: string;
  project?: ProjectSummary;
  run: () => void;
};

// What running an entry does; the palette closes itself afterwards.
export type PaletteHandlers = {
  addApp: () => void;
  checkRanks: (projectId: string) => void;
  switchStore: (store: Store) => void;
  setTheme: (theme: "light" | "dark") => void;
  openAssistant: (draft: string) => void;
  go: (view: ViewId) => void;
  selectProject: (projectId: string) => void;
};

export type PaletteContext = {
  store: Store;
  theme: Theme;
  project: ProjectSummary | null;
  projects: ProjectSummary[];
};

const jumpLabel = (view: ViewId, label: string) => (view === "settings" ? "Open Settings" : `Go to ${label}`);

function slashEntries(typed: string, query: string, on: PaletteHandlers): PaletteEntry[] {
  const word = query.split(/\s+/)[0];
  return slashCommands
    .filter((c) => `/${c.name}`.startsWith(word))
    .map((c) => ({
      id: `slash-${c.name}`,
      label: c.hint,
      hint: c.description,
      run: () => on.openAssistant(typed.startsWith(`/${c.name}`) ? typed : `/${c.name} `),
    }));
}

function standardEntries(ctx: PaletteContext, on: PaletteHandlers): PaletteEntry[] {
  const other: Store = ctx.store === "apple" ? "google" : "apple";
  const theme = ctx.theme === "dark" ? "light" : "dark";
  const actions: PaletteEntry[] = [
    { id: "add-app", label: "Add an app", run: on.addApp },
    ...(ctx.project
      ? [{ id: "check", label: `Check ranks for ${ctx.project.name}`, run: () => on.checkRanks(ctx.project!.id) }]
      : []),
    { id: "store", label: `Switch to ${storeNames[other]}`, run: () => on.switchStore(other) },
    { id: "theme", label: `Use ${theme} theme`, run: () => on.setTheme(theme) },
    { id: "assistant", label: "Open the assistant", hint: shortcutText("J"), run: () => on.openAssistant("") },
  ];
  const jumps = mainViews.map((v) => ({
    id: `go-${v.view}`,
    label: jumpLabel(v.view, v.label),
    hint: v.key ? shortcutText(v.key) : undefined,
    run: () => on.go(v.view),
  }));
  const apps = ctx.projects.map((p) => ({
    id: `app-${p.id}`,
    label: p.name,
    hint: "Switch app",
    project: p,
    run: () => on.selectProject(p.id),
  }));
  return [...actions, ...jumps, ...apps];
}

// The palette's entries for what the user typed.
export function paletteEntries(input: string, ctx: PaletteContext, on: PaletteHandlers): PaletteEntry[] {
  const typed = input.trim();
  const query = typed.toLowerCase();
  if (query.startsWith("/")) return slashEntries(typed, query, on);
  const entries = standardEntries(ctx, on).filter((e) => e.label.toLowerCase().includes(query));
  if (query.length > 2) {
    entries.push({ id: "ask", label: `Ask the assistant: \u201c${typed}\u201d`, run: () => on.openAssistant(typed) });
  }
  return entries;
}
