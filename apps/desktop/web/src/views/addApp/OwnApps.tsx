import { useQuery } from "@tanstack/react-query";
import type { Store } from "../../api/types";
import { normalizeError } from "../../api/errors";
import { ErrorNote } from "../../ui/ErrorNote";
import { reads } from "../../cache/reads";
import { consoleNames } from "../../format/labels";
import { Button } from "../../ui/Button";
import { ConsoleAppItem, UNRELEASED_TEXT } from "../apps/ConsoleAppItem";
import { ownAppsFailureText } from "./addFailures";

type Props = {
  store: Store;
  filter: string;
  busy: string | null;
  onAdd: (appId: string) => void;
  onAddAll: () => void;
  onConnect: () => void;
};

// The user's developer-account apps, filtered by the search text.
export function OwnApps({ store, filter, busy, onAdd, onAddAll, onConnect }: Props) {
  const accounts = useQuery(reads.consoleAccounts());
  const account = accounts.data?.find((a) => a.store === store);
  const apps = useQuery({ ...reads.consoleApps(store), enabled: Boolean(account) });
  const name = consoleNames[store];
  if (accounts.isPending || (account && apps.isPending)) {
    return (
      <div className="skeleton" role="status" aria-label="Loading your apps">
        <span style={{ width: "46%" }} />
        <span style={{ width: "38%" }} />
        <span style={{ width: "30%" }} />
      </div>
    );
  }
  if (!account) {
    return (
      <p className="connectLine faint">
        Connect {name} to list your own apps here, with no typing.{" "}
        <Button size="sm" onClick={onConnect}>
          Connect {name}
        </Button>
      </p>
    );
  }
  if (apps.isError) {
    const error = normalizeError(apps.error);
    return <ErrorNote failure={error} text={ownAppsFailureText(error, name)} />;
  }
  const list = apps.data ?? [];
  const text = filter.trim().toLowerCase();
  const shown = list.filter((a) => a.name.toLowerCase().includes(text) || a.bundleId.toLowerCase().includes(text));
  if (shown.length === 0) return text ? null : <p className="faint">No apps in your {name} account yet.</p>;
  const untracked = list.filter((a) => !a.tracked).length;
  const labels = new Map((accounts.data ?? []).map((a) => [a.id, a.label]));
  const byAccount = [...new Set(shown.map((a) => a.accountId))];
  return (
    <section className="ownApps" aria-label="Your apps">
      <div className="folderHead">
        <strong>Your apps</strong>
        <span className="spacer" />
        <Button size="sm" data-add disabled={untracked === 0} loading={busy === "all"} onClick={onAddAll}>
          {untracked === 0 ? "All tracked" : `Add all (${untracked})`}
        </Button>
      </div>
      {shown.some((a) => !a.released) ? <p className="faint">Unreleased: {UNRELEASED_TEXT}</p> : null}
      {byAccount.map((id) => (
        <div key={id}>
          <span className="menuCaption">{labels.get(id) ?? "Developer account"}</span>
          <ul className="consoleList">
            {shown
              .filter((a) => a.accountId === id)
              .map((app) => (
                <ConsoleAppItem key={app.id} app={app} busy={busy === app.id} onAdd={() => onAdd(app.id)} />
              ))}
          </ul>
        </div>
      ))}
    </section>
  );
}
