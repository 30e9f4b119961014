import { useMutation, type UseMutationOptions } from "@tanstack/react-query";
import { commandClient } from "./commandClient";
import { toastFailure } from "./errorToast";
import { normalizeError, type ApiError } from "./errors";
import type { Action } from "./types";

export type ActionOptions = { silent?: boolean };

// Sends one action, never retried. The reads it changed are refreshed by the
// engine's "state://changed" that follows (cache/events.ts); a failed action
// changed nothing. Failures show a toast with the fix button unless `silent`.
// Success is null, or for an export the path of the file the engine wrote.
export function actionMutation({ silent = false }: ActionOptions = {}): UseMutationOptions<string | null, ApiError, Action> {
  return {
    mutationFn: async (action) => {
      try {
        return await commandClient.dispatch(action);
      } catch (failure) {
        throw normalizeError(failure);
      }
    },
    retry: false,
    onError: (error) => {
      if (!silent) toastFailure(error);
    },
  };
}

export function useDispatchAction(options: ActionOptions = {}) {
  return useMutation(actionMutation(options));
}
