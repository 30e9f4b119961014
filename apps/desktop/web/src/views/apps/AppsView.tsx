import { useQuery } from "@tanstack/react-query";
import "./apps.css";
import { LayoutGrid, Plus } from "lucide-react";
import { useState, type DragEvent } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { storeNames } from "../../format/labels";
import { PageHead, PageSection } from "../../frame/PageSection";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { cx } from "../../ui/classes";
import { EmptyState } from "../../ui/EmptyState";
import { AppRow } from "./AppRow";
import { ConsoleSection } from "./ConsoleSection";
import { EditProjectDialog } from "./EditProjectDialog";
import { FolderHead } from "./FolderHead";
import { DRAG_TYPE, groupProjects } from "./grouping";
import { NewFolder } from "./NewFolder";

type Target = { group: string; before: string | null };

const carries = (event: DragEvent) => event.dataTransfer.types.includes(DRAG_TYPE);

// The store's projects in folders, with drag and drop between them.
export function AppsView() {
  const snapshot = useQuery(reads.snapshot());
  const store = uiStore((ui) => ui.store);
  const move = useDispatchAction();
  const [editing, setEditing] = useState<ProjectSummary | null>(null);
  const [dragged, setDragged] = useState<string | null>(null);
  const [target, setTarget] = useState<Target | null>(null);
  const folders = snapshot.data?.folders ?? [];
  const groups = groupProjects(snapshot.data?.projects ?? [], folders, store);
  const empty = groups.every((g) => g.projects.length === 0);
  const addApp = () => uiStore.getState().setAddProject(true);

  const endDrag = () => {
    setDragged(null);
    setTarget(null);
  };
  const drop = (event: DragEvent, folderId: string | null, before: string | null) => {
    event.preventDefault();
    event.stopPropagation();
    const id = event.dataTransfer.getData(DRAG_TYPE) || dragged;
    endDrag();
    if (!id || before === id) return;
    move.mutate(before ? { type: "project.move", id, folderId, beforeId: before } : { type: "project.move", id, folderId });
  };

  return (
    <PageSection label="Apps">
      <PageHead
        title={`${storeNames[store]} apps`}
        subtitle="Apps you own, rivals you watch, and niche ideas. Pick one to see its rankings."
        actions={
          <>
            <NewFolder />
            <Button variant="primary" icon={<Plus size={16} />} onClick={addApp}>
              Add app
            </Button>
          </>
        }
      />
      {empty ? (
        <EmptyState
          icon={<LayoutGrid size={28} />}
          heading={`No ${storeNames[store]} apps yet`}
          text="Search the store, paste a link, or start from a niche idea. Rankings appear after the first check."
          actions={
            <Button variant="primary" icon={<Plus size={16} />} onClick={addApp}>
              Add your first app
            </Button>
          }
        />
      ) : null}
      {groups.map((group) => {
        const folderId = group.folder?.id ?? null;
        const siblings = group.projects.map((p) => p.id);
        if (empty && !group.folder) return null;
        return (
          <section
            key={group.key}
            aria-label={group.name}
            className={cx("folder", target?.group === group.key && target.before === null && "dropZone")}
            onDragOver={(event) => {
              if (!carries(event)) return;
              event.preventDefault();
              event.dataTransfer.dropEffect = "move";
              setTarget({ group: group.key, before: null });
            }}
            onDragLeave={(event) => {
              if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setTarget(null);
            }}
            onDrop={(event) => drop(event, folderId, null)}
          >
            <FolderHead group={group} />
            {group.projects.length === 0 ? (
              <p className="faint folderEmpty">Empty. Drag apps here, or move them from their menu.</p>
            ) : (
              <ul className="appRows">
                {group.projects.map((p) => (
                  <AppRow
                    key={p.id}
                    project={p}
                    folders={folders}
                    siblings={siblings}
                    folderId={folderId}
                    dropBefore={target?.group === group.key && target.before === p.id && dragged !== p.id}
                    onDragStart={setDragged}
                    onDragOverRow={(event, id) => {
                      if (!carries(event)) return;
                      event.preventDefault();
                      event.stopPropagation();
                      event.dataTransfer.dropEffect = "move";
                      setTarget({ group: group.key, before: id });
                    }}
                    onDropRow={(event, id) => drop(event, folderId, id)}
                    onDragEnd={endDrag}
                    onEdit={setEditing}
                  />
                ))}
              </ul>
            )}
          </section>
        );
      })}
      <ConsoleSection store={store} />
      {editing ? <EditProjectDialog project={editing} onClose={() => setEditing(null)} /> : null}
    </PageSection>
  );
}
