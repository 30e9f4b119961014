import { useMutation, useQueryClient, type QueryClient, type UseMutationOptions } from "@tanstack/react-query";
import { toast } from "../ui/toast";
import { commandClient } from "./commandClient";
import { errorActionButton } from "./errorActionButton";
import { friendlyMessage, normalizeError, type ApiError } from "./errors";
import type { Action } from "./types";

export type ActionOptions = { silent?: boolean };

// Sends one action, never retried; every cached read is stale once it
// settles. Failures show a toast with the fix button unless `silent`.
export function actionMutation(client: QueryClient, { silent = false }: ActionOptions = {}): UseMutationOptions<null, ApiError, Action> {
  return {
    mutationFn: async (action) => {
      try {
        return await commandClient.dispatch(action);
      } catch (failure) {
        throw normalizeError(failure);
      }
    },
    retry: false,
    onSettled: () => client.invalidateQueries(),
    onError: (error) => {
      if (!silent) toast.error(friendlyMessage(error), errorActionButton(error) ?? undefined);
    },
  };
}

export function useDispatchAction(options: ActionOptions = {}) {
  return useMutation(actionMutation(useQueryClient(), options));
}
