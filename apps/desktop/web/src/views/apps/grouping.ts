import type { Action, Folder, ProjectSummary, Store } from "../../api/types";

export type Group = { key: string; folder: Folder | null; name: string; projects: ProjectSummary[] };

export const UNFILED = "unfiled";
export const DRAG_TYPE = "application/x-vantorium-app";

// Folders in order, each with its projects of the store; then the unfiled
// ones (also those whose folder is gone), shown only when there are any.
export function groupProjects(projects: readonly ProjectSummary[], folders: readonly Folder[], store: Store): Group[] {
  const mine = projects.filter((p) => p.store === store).sort((a, b) => a.order - b.order);
  const sorted = [...folders].sort((a, b) => a.order - b.order);
  const groups: Group[] = sorted.map((folder) => ({
    key: folder.id,
    folder,
    name: folder.name,
    projects: mine.filter((p) => p.folderId === folder.id),
  }));
  const known = new Set(sorted.map((f) => f.id));
  const unfiled = mine.filter((p) => !p.folderId || !known.has(p.folderId));
  return unfiled.length ? [...groups, { key: UNFILED, folder: null, name: "Unfiled", projects: unfiled }] : groups;
}

// The move for "Move up" / "Move down"; null when the row is at that end.
export function stepMove(siblings: readonly string[], id: string, folderId: string | null, direction: "up" | "down"): Action | null {
  const at = siblings.indexOf(id);
  if (direction === "up") return at <= 0 ? null : { type: "project.move", id, folderId, beforeId: siblings[at - 1] };
  if (at < 0 || at >= siblings.length - 1) return null;
  const after = siblings[at + 2];
  return after ? { type: "project.move", id, folderId, beforeId: after } : { type: "project.move", id, folderId };
}

// The store page of a project's app; none for an idea.
export function storeLink(project: Pick<ProjectSummary, "store" | "appId" | "mainMarket">): string | null {
  if (!project.appId) return null;
  return project.store === "apple"
    ? `https://apps.apple.com/${project.mainMarket}/app/id${project.appId}`
    : `https://play.google.com/store/apps/details?id=${encodeURIComponent(project.appId)}`;
}
