import type { DemoState } from "./state";

// The ready start: onboarded, with Claude Code selected, signed in and ready.
export function makeReady(state: DemoState): DemoState {
  return {
    ...state,
    settings: { ...state.settings, onboarded: true, aiProvider: "claude_code" },
    ai: state.ai.map((p) =>
      p.id === "claude_code"
        ? { ...p, signedIn: true, ready: true, latencyMs: 1200, steps: p.steps.map((s) => ({ ...s, done: true })) }
        : p,
    ),
  };
}
