import { create } from "zustand";
import type { RankAlertEvent } from "../api/types";

const KEPT = 200;

type AlertStore = {
  byId: Map<string, RankAlertEvent>;
  add: (event: RankAlertEvent) => void;
};

// Rank alerts that arrived as events during this page load, oldest first.
export const alertStore = create<AlertStore>()((set) => ({
  byId: new Map(),
  add: (event) =>
    set((store) => {
      const byId = new Map(store.byId);
      byId.set(event.alertId, event);
      for (const id of byId.keys()) {
        if (byId.size <= KEPT) break;
        byId.delete(id);
      }
      return { byId };
    }),
}));
