import { Pencil, Trash2 } from "lucide-react";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { Button } from "../../ui/Button";
import type { Group } from "./grouping";

// A group's name and count; a real folder can be renamed or removed.
export function FolderHead({ group }: { group: Group }) {
  const send = useDispatchAction();
  const [renaming, setRenaming] = useState(false);
  const [armed, setArmed] = useState(false);
  const folder = group.folder;
  const finish = (text: string | null) => {
    const name = text?.trim() ?? "";
    if (folder && name && name !== folder.name) send.mutate({ type: "folder.rename", id: folder.id, name });
    setRenaming(false);
  };
  return (
    <div className="folderHead">
      {renaming && folder ? (
        <input
          className="input compact"
          aria-label="Folder name"
          defaultValue={folder.name}
          autoFocus
          onBlur={(e) => finish(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") finish(e.currentTarget.value);
            if (e.key === "Escape") finish(null);
          }}
        />
      ) : (
        <h2 className="folderName">{group.name}</h2>
      )}
      <span className="faint num">{group.projects.length}</span>
      {folder ? (
        <span className="folderActions">
          <Button size="sm" variant="ghost" icon={<Pencil size={13} />} aria-label={`Rename ${folder.name}`} onClick={() => setRenaming(true)} />
          <Button
            size="sm"
            variant="ghost"
            icon={<Trash2 size={13} />}
            aria-label={armed ? `Confirm removing ${folder.name}` : `Remove ${folder.name}`}
            onBlur={() => setArmed(false)}
            onMouseLeave={() => setArmed(false)}
            onClick={() => (armed ? send.mutate({ type: "folder.remove", id: folder.id }) : setArmed(true))}
          >
            {armed ? "Remove folder? Apps stay" : null}
          </Button>
        </span>
      ) : null}
    </div>
  );
}
