import { useQuery } from "@tanstack/react-query";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { consoleNames } from "../../format/labels";
import { countOf } from "../../format/text";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { toast } from "../../ui/toast";
import { ConsoleAppItem, UNRELEASED_TEXT } from "./ConsoleAppItem";

// The apps of the connected developer account, ready to add.
export function ConsoleSection({ store }: { store: Store }) {
  const apps = useQuery(reads.consoleApps(store));
  const addAll = useDispatchAction();
  const add = useDispatchAction();
  if (apps.isPending) return null;
  const list = apps.data ?? [];
  const name = consoleNames[store];
  if (list.length === 0) {
    return (
      <aside className="callout">
        <strong>Bring in your own apps</strong>
        <p className="muted">Connect {name} to see every app in your account, read your live listing, and publish from the listing studio.</p>
        <Button onClick={() => uiStore.getState().openSettings("consoles")}>Connect {name}</Button>
      </aside>
    );
  }
  const untracked = list.filter((a) => !a.tracked).length;
  return (
    <section className="consoleApps" aria-label="Your developer accounts">
      <div className="folderHead">
        <h2 className="folderName">From your developer account</h2>
        <span className="spacer" />
        <Button
          size="sm"
          disabled={untracked === 0}
          loading={addAll.isPending}
          onClick={() => addAll.mutate({ type: "project.addAll", store }, { onSuccess: () => toast.success(`Adding ${countOf(untracked, "app")}`) })}
        >
          Add all
        </Button>
      </div>
      {list.some((a) => !a.released) ? <p className="faint">Unreleased: {UNRELEASED_TEXT}</p> : null}
      <ul className="consoleList">
        {list.map((app) => (
          <ConsoleAppItem
            key={app.id}
            app={app}
            busy={add.isPending && add.variables?.type === "project.add" && add.variables.appIdOrUrl === app.id}
            onAdd={() => add.mutate({ type: "project.add", store, appIdOrUrl: app.id, kind: "mine" })}
          />
        ))}
      </ul>
    </section>
  );
}
