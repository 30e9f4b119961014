import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { commandClient } from "../../api/commandClient";
import { useDispatchAction } from "../../api/dispatchAction";
import { toastFailure } from "../../api/errorToast";
import { normalizeError, orFallback, type ApiError } from "../../api/errors";
import type { Action, Snapshot, Store } from "../../api/types";
import { queryKeys } from "../../cache/queryKeys";
import { uiStore } from "../../state/uiStore";
import { toast } from "../../ui/toast";
import { ADD_FAILED } from "./addFailures";

// `reword`: the page's own words for a refusal it knows better how to say.
export type AddRun = { key: string; action: Action; success: string; appId?: string; toastError?: boolean; reword?: (error: ApiError) => string | null };

// The project a finished add selects: the one with the added app id, else
// the newest project of the store that was not there before.
export function addedProject(snapshot: Snapshot, store: Store, before: ReadonlySet<string>, appId?: string): string | null {
  const mine = snapshot.projects.filter((p) => p.store === store);
  const byApp = appId ? mine.find((p) => p.appId === appId) : undefined;
  if (byApp) return byApp.id;
  const fresh = mine.filter((p) => !before.has(p.id));
  return fresh.length ? fresh[fresh.length - 1].id : null;
}

// Sends one add and, once it settles, selects the project and shows its rankings.
export function useAddProject(store: Store, onDone: () => void) {
  const client = useQueryClient();
  const send = useDispatchAction({ silent: true });
  const [busy, setBusy] = useState<string | null>(null);
  // The page's own words for what is missing, or the engine's refusal.
  const [error, setError] = useState<string | ApiError | null>(null);
  const run = async ({ key, action, success, appId, toastError = false, reword }: AddRun) => {
    const before = new Set((client.getQueryData<Snapshot>(queryKeys.snapshot())?.projects ?? []).map((p) => p.id));
    setBusy(key);
    setError(null);
    try {
      await send.mutateAsync(action);
      const snapshot = await commandClient.snapshot();
      client.setQueryData(queryKeys.snapshot(), snapshot);
      const target = addedProject(snapshot, store, before, appId);
      if (target) uiStore.getState().selectProject(target, store);
      onDone();
      uiStore.getState().go("rankings");
      toast.success(success);
    } catch (failure) {
      const error = normalizeError(failure);
      const shown = reword?.(error) ?? orFallback(error, ADD_FAILED);
      if (toastError) {
        if (typeof shown === "string") toast.error(shown);
        else toastFailure(shown);
      }
      setError(shown);
    } finally {
      setBusy(null);
    }
  };
  return { run, busy, error, setError };
}
