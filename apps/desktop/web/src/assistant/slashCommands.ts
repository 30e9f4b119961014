import type { AssistantScope } from "../api/types";

export type SlashCommand = {
  name: string;
  hint: string;
  description: string;
  scope: AssistantScope | "both";
};

// The assistant's ready-made requests, in the order they are offered:
// exactly the words the engine expands into its prompts (any words after
// the command narrow it down).
export const slashCommands: readonly SlashCommand[] = [
  { name: "new", hint: "/new", description: "Sum up where the board stands and what to do first", scope: "both" },
  { name: "best", hint: "/best [focus]", description: "Pick the best opportunities on the board", scope: "both" },
  { name: "ideas", hint: "/ideas [theme]", description: "Suggest new phrases worth tracking", scope: "both" },
  { name: "clean", hint: "/clean", description: "Spot phrases worth removing, with reasons", scope: "both" },
  { name: "check", hint: "/check", description: "Look for problems and gaps on the board", scope: "both" },
  { name: "similar", hint: "/similar", description: "Close variants of your strongest phrases", scope: "both" },
  { name: "countries", hint: "/countries", description: "Judge your markets and suggest new ones", scope: "both" },
];

export const commandsOfScope = (scope: AssistantScope): SlashCommand[] =>
  slashCommands.filter((c) => c.scope === "both" || c.scope === scope);

// The commands listed for the composer's text: a slash and word characters
// only, matched by name prefix (lower case).
export function suggestionsFor(text: string, scope: AssistantScope): SlashCommand[] {
  const typed = /^\/(\w*)$/.exec(text.trim());
  if (!typed) return [];
  const prefix = typed[1].toLowerCase();
  return commandsOfScope(scope).filter((c) => c.name.startsWith(prefix));
}

// A change that hides or removes data is not ticked at first.
export const isDestructive = (label: string): boolean => /^(hide|remove)\b/i.test(label.trim());
