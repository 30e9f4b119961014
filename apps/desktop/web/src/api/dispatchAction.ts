import { useMutation, type UseMutationOptions } from "@tanstack/react-query";
import { ACTION_META } from "../cache/queryClient";
import { commandClient } from "./commandClient";
import { toastFailure } from "./errorToast";
import { normalizeError, type ApiError } from "./errors";
import type { Action } from "./types";

export type ActionOptions = { silent?: boolean };

// Sends one action, never retried. When it settles, failed or not, every
// cached read goes stale and the views re-read what they show (its mark,
// cache/queryClient.ts).
// Failures show a toast with the fix button unless `silent`. Success is
// null, or for an export the path of the file the engine wrote.
export function actionMutation({ silent = false }: ActionOptions = {}): UseMutationOptions<string | null, ApiError, Action> {
  return {
    meta: ACTION_META,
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
