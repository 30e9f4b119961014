import { Bell, Bot, Download, Globe, Info, KeyRound, Plug, Settings2, TrendingUp, Users, type LucideIcon } from "lucide-react";
import { insideShell } from "../../api/backend";

export type SettingsTabId = "general" | "checks" | "ai" | "consoles" | "popularity" | "markets" | "mcp" | "updates" | "about" | "team";
export type SettingsTabInfo = { id: SettingsTabId; label: string; icon: LucideIcon };

const allTabs: readonly SettingsTabInfo[] = [
  { id: "general", label: "General", icon: Settings2 },
  { id: "checks", label: "Checks and alerts", icon: Bell },
  { id: "ai", label: "AI", icon: Bot },
  { id: "consoles", label: "Store consoles", icon: KeyRound },
  { id: "popularity", label: "Popularity", icon: TrendingUp },
  { id: "markets", label: "Markets", icon: Globe },
  { id: "mcp", label: "MCP clients", icon: Plug },
  { id: "updates", label: "Updates", icon: Download },
  { id: "about", label: "About", icon: Info },
  { id: "team", label: "Team sync", icon: Users },
];

// The tabs in the order the navigation lists them. Team sync talks to
// commands only the demo has, so the desktop shell never lists it.
export const settingsTabs = (): readonly SettingsTabInfo[] => allTabs.filter((tab) => tab.id !== "team" || !insideShell());

// Another view may ask for a tab this build does not have: show the first.
export const settingsTab = (id: string): SettingsTabInfo => settingsTabs().find((t) => t.id === id) ?? allTabs[0];

// What a number field's text saves: an empty field reads as 0, anything that
// is not a finite number saves nothing, and the rest is rounded and clamped.
export function numberToSave(text: string, min: number, max: number): number | null {
  const value = text.trim() === "" ? 0 : Number(text);
  if (!Number.isFinite(value)) return null;
  return Math.min(max, Math.max(min, Math.round(value)));
}

// Two market lists hold the same countries in the same order.
export const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((c, i) => c === b[i]);
