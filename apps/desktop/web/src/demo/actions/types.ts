import type { Action } from "../../api/types";
import type { Ctx } from "../context";

export type ActionOf<T extends Action["type"]> = Extract<Action, { type: T }>;

// One family of action handlers: returns false when the action is not its own.
export type ActionFamily = (ctx: Ctx, action: Action) => boolean;

export function family(handlers: { [T in Action["type"]]?: (ctx: Ctx, action: ActionOf<T>) => void }): ActionFamily {
  return (ctx, action) => {
    const handler = handlers[action.type] as ((ctx: Ctx, action: Action) => void) | undefined;
    if (!handler) return false;
    handler(ctx, action);
    return true;
  };
}
