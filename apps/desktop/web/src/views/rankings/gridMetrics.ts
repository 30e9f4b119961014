import { create } from "zustand";
import { METRICS_KEY, readMetrics, toggleMetric, type Metric } from "./metrics";

function stored(): string | null {
  try {
    return localStorage.getItem(METRICS_KEY);
  } catch {
    return null;
  }
}

// The grid's visible metrics, page-wide and kept across runs.
export const gridMetrics = create<{ shown: Metric[]; toggle: (metric: Metric) => void }>()((set, get) => ({
  shown: readMetrics(stored()),
  toggle: (metric) => {
    const shown = toggleMetric(get().shown, metric);
    set({ shown });
    try {
      localStorage.setItem(METRICS_KEY, JSON.stringify(shown));
    } catch {
      // A full or blocked storage keeps the choice for this run only.
    }
  },
}));
