import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { commandClient } from "../../api/commandClient";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Action, Folder, ProjectSummary } from "../../api/types";
import { storeNames } from "../../format/labels";
import { Popover } from "../../ui/Popover";
import { toast } from "../../ui/toast";
import { stepMove, storeLink } from "./grouping";

const ITEMS = '[role="menuitem"]:not([disabled]),[role="menuitemradio"]:not([disabled])';
const COPY_REFUSED = "Couldn't copy. Your system blocked clipboard access.";

type Props = {
  project: ProjectSummary;
  folders: readonly Folder[];
  siblings: readonly string[];
  folderId: string | null;
  anchor: HTMLButtonElement | null;
  open: boolean;
  onClose: () => void;
  onEdit: () => void;
};

// Arrow keys, Home and End move along the enabled items, wrapping.
function moveInMenu(event: KeyboardEvent<HTMLDivElement>) {
  const items = [...event.currentTarget.querySelectorAll<HTMLElement>(ITEMS)];
  const at = items.indexOf(document.activeElement as HTMLElement);
  const last = items.length - 1;
  const to =
    event.key === "ArrowDown" ? (at + 1) % items.length
    : event.key === "ArrowUp" ? (at <= 0 ? last : at - 1)
    : event.key === "Home" ? 0
    : event.key === "End" ? last
    : null;
  if (to === null || items.length === 0) return;
  event.preventDefault();
  items[to].focus();
}

// The actions of one app row.
export function RowMenu({ project, folders, siblings, folderId, anchor, open, onClose, onEdit }: Props) {
  const send = useDispatchAction();
  const [armed, setArmed] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const link = storeLink(project);
  useEffect(() => {
    if (!open) return setArmed(false);
    const frame = requestAnimationFrame(() => box.current?.querySelector<HTMLElement>(ITEMS)?.focus());
    return () => cancelAnimationFrame(frame);
  }, [open]);
  const run = (action: Action | null, refocus = false) => {
    if (action) send.mutate(action);
    onClose();
    if (refocus) anchor?.focus();
  };
  const up = stepMove(siblings, project.id, folderId, "up");
  const down = stepMove(siblings, project.id, folderId, "down");
  const copy = () => {
    onClose();
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(link!))
      .then(
        () => toast.success("Store link copied"),
        () => toast.error(COPY_REFUSED),
      );
  };
  const remove = () => {
    if (!armed) return setArmed(true);
    onClose();
    send.mutate({ type: "project.remove", id: project.id }, { onSuccess: () => toast.success(`Removed ${project.name}`) });
  };
  return (
    <Popover anchor={anchor} open={open} onClose={onClose} width={250} label={`${project.name} actions`}>
      <div ref={box} role="menu" className="menu" aria-label={`${project.name} actions`} onKeyDown={moveInMenu}>
        <button type="button" role="menuitem" onClick={() => (onClose(), onEdit())}>
          Edit details and markets
        </button>
        <button type="button" role="menuitem" onClick={() => run({ type: "project.resync", id: project.id })}>
          Refresh listing from store
        </button>
        {link ? (
          <>
            <button type="button" role="menuitem" onClick={() => (onClose(), void commandClient.openExternal(link).catch(() => undefined))}>
              Open in {storeNames[project.store]}
            </button>
            <button type="button" role="menuitem" onClick={copy}>
              Copy store link
            </button>
          </>
        ) : null}
        <hr />
        <button type="button" role="menuitem" disabled={!up} onClick={() => run(up, true)}>
          Move up
        </button>
        <button type="button" role="menuitem" disabled={!down} onClick={() => run(down, true)}>
          Move down
        </button>
        <hr />
        <div role="group" aria-label="Move to folder">
          <span className="menuCaption">Move to folder</span>
          {[{ id: null, name: "Unfiled" }, ...folders].map((f) => {
            const checked = f.id === folderId;
            return (
              <button
                key={f.id ?? "unfiled"}
                type="button"
                role="menuitemradio"
                aria-checked={checked}
                onClick={() => run(checked ? null : { type: "project.move", id: project.id, folderId: f.id })}
              >
                <span className="menuCheck" aria-hidden="true">
                  {checked ? "✓" : ""}
                </span>
                {f.name}
              </button>
            );
          })}
        </div>
        <hr />
        <button type="button" role="menuitem" className="dangerItem" onClick={remove}>
          {armed ? "Click again to remove with history" : "Remove app"}
        </button>
      </div>
    </Popover>
  );
}
