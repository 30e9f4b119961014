import type { ProjectKind, Store, Verdict } from "../api/types";

export type VerdictInfo = { label: string; color: string; help: string };

// Wherever verdicts are listed together they come in this order.
export const verdictInfo: Record<Verdict, VerdictInfo> = {
  winning: { label: "Winning", color: "var(--good)", help: "You rank in the top 3." },
  climb: { label: "Climb", color: "var(--good)", help: "You rank 4\u201310. Push for the top 3." },
  opportunity: { label: "Opportunity", color: "var(--warn)", help: "Real demand and beatable competition." },
  consider: { label: "Consider", color: "var(--ink-3)", help: "Modest demand. Worth it if it fits your app." },
  tough: { label: "Tough", color: "var(--bad)", help: "Real demand, but the leading apps are much bigger." },
  replace: {
    label: "Replace",
    color: "var(--bad)",
    help: "Almost no demand, and it's taking space in your listing.",
  },
  drop: { label: "Drop", color: "var(--ink-3)", help: "Almost no demand. Hide it to keep scoring clean." },
  unknown: { label: "Unknown", color: "var(--ink-3)", help: "Not enough data from the store to judge." },
  unchecked: { label: "Unchecked", color: "var(--ink-3)", help: "Not checked yet. Run a check." },
};

export const storeNames: Record<Store, string> = { apple: "App Store", google: "Google Play" };

// A store as the subject of a sentence: "The App Store couldn't be reached."
export const storePeers: Record<Store, string> = { apple: "The App Store", google: "Google Play" };

export const consoleNames: Record<Store, string> = {
  apple: "App Store Connect",
  google: "Google Play Console",
};

export const kindLabels: Record<ProjectKind, string> = {
  mine: "My app",
  competitor: "Rival",
  brainstorm: "Idea",
};
