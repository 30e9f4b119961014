import { Activity, Bell, LayoutGrid, PenLine, Settings, Table, TextSearch, TrendingUp, type LucideIcon } from "lucide-react";
import type { ViewId } from "../state/uiStore";

export type MainView = { view: ViewId; label: string; key: string | null; icon: LucideIcon };

// The main views in sidebar order, with their Ctrl shortcut keys.
export const mainViews: readonly MainView[] = [
  { view: "projects", label: "Apps", key: "1", icon: LayoutGrid },
  { view: "rankings", label: "Rankings", key: "2", icon: Table },
  { view: "keywords", label: "Keywords", key: "3", icon: TextSearch },
  { view: "studio", label: "Listing studio", key: "4", icon: PenLine },
  { view: "analytics", label: "Store analytics", key: "5", icon: TrendingUp },
  { view: "alerts", label: "Rank alerts", key: null, icon: Bell },
  { view: "jobs", label: "Jobs", key: null, icon: Activity },
  { view: "settings", label: "Settings", key: ",", icon: Settings },
];

export const projectViews: readonly ViewId[] = ["rankings", "keywords", "studio", "analytics"];

export const viewInfo = (view: ViewId): MainView => mainViews.find((v) => v.view === view) ?? mainViews[1];

// Linux names the key; the shortcuts take Cmd as well, for Mac keyboards.
export const shortcutText = (key: string) => `Ctrl+${key.toUpperCase()}`;
