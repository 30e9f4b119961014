import { create } from "zustand";
import type { Store } from "../api/types";

export type ViewId =
  | "projects"
  | "rankings"
  | "keywords"
  | "studio"
  | "analytics"
  | "alerts"
  | "jobs"
  | "settings";

export type AiFocus = "model" | "version" | null;

export type UiState = {
  store: Store;
  view: ViewId;
  settingsTab: string;
  projectByStore: Record<Store, string | null>;
  assistantOpen: boolean;
  paletteOpen: boolean;
  feedbackOpen: boolean;
  addProjectOpen: boolean;
  assistantDraft: string;
  aiFocus: AiFocus;
  setStore: (store: Store) => void;
  go: (view: ViewId) => void;
  openSettings: (section: string, focus?: AiFocus) => void;
  selectProject: (projectId: string, store?: Store) => void;
  setAssistant: (open: boolean, draft?: string) => void;
  setPalette: (open: boolean) => void;
  setFeedback: (open: boolean) => void;
  setAddProject: (open: boolean) => void;
};

export const initialUi = {
  store: "apple",
  view: "rankings",
  settingsTab: "general",
  projectByStore: { apple: null, google: null },
  assistantOpen: false,
  paletteOpen: false,
  feedbackOpen: false,
  addProjectOpen: false,
  assistantDraft: "",
  aiFocus: null,
} satisfies Partial<UiState>;

// The page's own UI state: in memory for the page load, never persisted.
export const uiStore = create<UiState>()((set) => ({
  ...initialUi,
  setStore: (store) => set({ store }),
  go: (view) => set({ view, aiFocus: null }),
  openSettings: (section, focus = null) =>
    set({ view: "settings", settingsTab: section, aiFocus: focus }),
  selectProject: (projectId, store) =>
    set((ui) => ({ projectByStore: { ...ui.projectByStore, [store ?? ui.store]: projectId } })),
  setAssistant: (open, draft) =>
    set(draft === undefined ? { assistantOpen: open } : { assistantOpen: open, assistantDraft: draft }),
  setPalette: (paletteOpen) => set({ paletteOpen }),
  setFeedback: (feedbackOpen) => set({ feedbackOpen }),
  setAddProject: (addProjectOpen) => set({ addProjectOpen }),
}));
