import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import type { ProjectSummary, Snapshot, Store } from "../api/types";
import { reads } from "../cache/reads";
import { uiStore } from "../state/uiStore";

export type Current = { project: ProjectSummary | null; projects: ProjectSummary[] };

// The store's apps by `order`; the remembered one when listed, else the first.
export function pickCurrent(snapshot: Snapshot | undefined, store: Store, remembered: string | null): Current {
  const projects = (snapshot?.projects ?? []).filter((p) => p.store === store).sort((a, b) => a.order - b.order);
  const project = projects.find((p) => p.id === remembered) ?? projects[0] ?? null;
  return { project, projects };
}

export function useCurrentProject(): Current & { loading: boolean } {
  const snapshot = useQuery(reads.snapshot());
  const store = uiStore((ui) => ui.store);
  const remembered = uiStore((ui) => ui.projectByStore[ui.store]);
  const current = pickCurrent(snapshot.data, store, remembered);
  const chosen = current.project?.id ?? null;
  useEffect(() => {
    if (chosen && chosen !== remembered) uiStore.getState().selectProject(chosen, store);
  }, [chosen, remembered, store]);
  return { ...current, loading: snapshot.isLoading };
}
