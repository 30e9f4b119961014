import { FolderPlus } from "lucide-react";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { Button } from "../../ui/Button";

export function NewFolder() {
  const send = useDispatchAction();
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const create = () => {
    const name = text.trim();
    if (name) send.mutate({ type: "folder.create", name });
    setText("");
    setOpen(false);
  };
  if (!open) {
    return (
      <Button icon={<FolderPlus size={15} />} onClick={() => setOpen(true)}>
        New folder
      </Button>
    );
  }
  return (
    <span className="newFolder">
      <input
        className="input"
        placeholder="Folder name"
        aria-label="New folder name"
        autoFocus
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") create();
          if (e.key === "Escape") setOpen(false);
        }}
      />
      <Button onClick={create}>Create</Button>
    </span>
  );
}
