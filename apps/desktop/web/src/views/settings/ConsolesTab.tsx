import { useQuery } from "@tanstack/react-query";
import { useDispatchAction } from "../../api/dispatchAction";
import type { ConsoleAccount } from "../../api/types";
import { reads } from "../../cache/reads";
import { consoleNames } from "../../format/labels";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { ConsoleConnect } from "../integrations/ConsoleForms";
import { linkedText } from "../integrations/consoleForms";
import { SettingsSection } from "./blocks";

const states: Record<ConsoleAccount["status"], { text: string; color?: string }> = {
  ok: { text: "Working", color: "var(--good)" },
  error: { text: "Failing", color: "var(--bad)" },
  untested: { text: "Not tested" },
};

function AccountRow({ account }: { account: ConsoleAccount }) {
  const test = useDispatchAction();
  const disconnect = useDispatchAction();
  const state = states[account.status];
  return (
    <div className="settingsRow consoleAccount" aria-label={account.label}>
      <div className="settingsRowText">
        <strong>{account.label}</strong>
        <p className="muted">
          {consoleNames[account.store]} · {account.message ?? linkedText(account.appCount)}
        </p>
      </div>
      <div className="settingsControl">
        <Tag color={state.color}>{state.text}</Tag>
        <Button size="sm" loading={test.isPending} onClick={() => test.mutate({ type: "console.test", accountId: account.id })}>
          Test
        </Button>
        <Button
          size="sm"
          variant="danger"
          loading={disconnect.isPending}
          onClick={() => disconnect.mutate({ type: "console.disconnect", accountId: account.id })}
        >
          Disconnect
        </Button>
      </div>
    </div>
  );
}

export function ConsolesTab() {
  const accounts = useQuery(reads.consoleAccounts());
  const list = accounts.data ?? [];
  return (
    <>
      <SettingsSection title="Connected accounts">
        {list.length === 0 ? (
          <p className="muted">No developer accounts connected yet.</p>
        ) : (
          list.map((account) => <AccountRow key={account.id} account={account} />)
        )}
      </SettingsSection>
      <SettingsSection
        title="Connect an account"
        description="Read your live listing, see every app in your account, and publish metadata from the Listing studio."
      >
        <div className="consoleConnect">
          <ConsoleConnect />
        </div>
      </SettingsSection>
    </>
  );
}
