import type { ConsoleApp } from "../../api/types";
import { Tag } from "../../ui/atoms";
import { AppIcon } from "../../ui/AppIcon";
import { Button } from "../../ui/Button";

export const UNRELEASED_TEXT =
  "Not live on the store yet. You can add it now: keywords and listing drafts work, and ranks are tracked once it's released.";

// One app of a developer account: tracked, or a button to add it.
export function ConsoleAppItem({ app, onAdd, busy = false }: { app: ConsoleApp; onAdd: () => void; busy?: boolean }) {
  return (
    <li className="consoleApp">
      <AppIcon name={app.name} imageUrl={app.iconUrl} size={28} />
      <span className="appText">
        <span className="truncate">{app.name}</span>
        <span className="faint truncate">{app.bundleId}</span>
      </span>
      {!app.released ? <Tag title={UNRELEASED_TEXT}>Unreleased</Tag> : null}
      {app.tracked ? (
        <Tag color="var(--good)">Tracked</Tag>
      ) : (
        <Button size="sm" data-add aria-label={`Add ${app.name}`} loading={busy} onClick={onAdd}>
          Add
        </Button>
      )}
    </li>
  );
}
