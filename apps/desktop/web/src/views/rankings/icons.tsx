import { BarChart3, Flame, Mountain, PenLine, Sparkles, Store, Upload, type LucideIcon } from "lucide-react";
import type { KeywordSource } from "../../api/types";
import type { Metric } from "./metrics";

export const metricIcons: Record<Metric, LucideIcon | null> = {
  rank: null,
  difficulty: Mountain,
  volume: BarChart3,
  popularity: Flame,
};

export const sourceInfo: Record<KeywordSource, { icon: LucideIcon; hover: string; short: string }> = {
  console: { icon: Store, hover: "From your store listing", short: "Listing" },
  ai: { icon: Sparkles, hover: "Suggested by AI", short: "AI" },
  manual: { icon: PenLine, hover: "Added by you", short: "You" },
  import: { icon: Upload, hover: "Imported", short: "Import" },
};
