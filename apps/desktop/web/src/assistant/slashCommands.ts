import type { AssistantScope } from "../api/types";

export type SlashCommand = {
  name: string;
  hint: string;
  description: string;
  scope: AssistantScope | "both";
};

// The assistant's ready-made requests, in the order they are offered.
export const slashCommands: readonly SlashCommand[] = [
  { name: "expand", hint: "/expand [theme]", description: "Find new phrases around a theme or your brief", scope: "keywords" },
  { name: "prune", hint: "/prune", description: "Spot low-demand phrases worth hiding", scope: "keywords" },
  { name: "gaps", hint: "/gaps", description: "Phrases rival apps rank for and you don't", scope: "keywords" },
  { name: "markets", hint: "/markets", description: "Suggest countries worth tracking next", scope: "keywords" },
  { name: "why", hint: "/why <phrase>", description: "Explain a phrase's verdict across markets", scope: "both" },
  { name: "focus", hint: "/focus", description: "Pick the few phrases most worth your effort", scope: "both" },
  { name: "variants", hint: "/variants <phrase>", description: "Close variants and synonyms of a phrase", scope: "keywords" },
  { name: "recheck", hint: "/recheck", description: "Queue a fresh rank check for this app", scope: "both" },
  { name: "angles", hint: "/angles", description: "Pitch new listing angles from top phrases", scope: "optimizer" },
  { name: "tighten", hint: "/tighten", description: "Free characters in the chosen listing", scope: "optimizer" },
];
