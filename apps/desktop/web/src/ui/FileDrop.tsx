import { useState, type ReactNode } from "react";
import { cx } from "./classes";
import { fileErrorText, readDroppedFile, type ReadFile } from "./readDroppedFile";

export function FileDrop({
  accept,
  onFile,
  onError,
  icon,
  title,
  hint,
  testId,
  onPick,
}: {
  accept: string;
  onFile: (file: ReadFile) => void;
  onError: (message: string) => void;
  icon?: ReactNode;
  title: string;
  hint?: ReactNode;
  testId?: string;
  // Where the owner has a better picker (the program's native one, which
  // names the file's path), a click asks it instead of the page's own.
  onPick?: () => void;
}) {
  const [active, setActive] = useState(false);
  const take = (file: File | undefined) => {
    if (!file) return;
    readDroppedFile(file).then(onFile, (failure: unknown) => onError(fileErrorText(failure)));
  };
  return (
    <label
      className={cx("drop", active && "dropActive")}
      onClick={
        onPick
          ? (event) => {
              event.preventDefault();
              onPick();
            }
          : undefined
      }
      onDragOver={(event) => {
        event.preventDefault();
        setActive(true);
      }}
      onDragLeave={() => setActive(false)}
      onDrop={(event) => {
        event.preventDefault();
        setActive(false);
        take(event.dataTransfer.files[0]);
      }}
    >
      {icon}
      <strong>{title}</strong>
      {hint ? <span className="hint">{hint}</span> : null}
      <input
        type="file"
        accept={accept}
        hidden
        data-testid={testId}
        onChange={(event) => {
          take(event.target.files?.[0]);
          event.target.value = "";
        }}
      />
    </label>
  );
}
