import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import type { Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { consoleNames } from "../../format/labels";
import { linkedText } from "../integrations/consoleForms";
import { Tag } from "../../ui/atoms";
import { AiSetupPanel } from "../integrations/AiSetupPanel";
import { ConsoleForms, ConsolePicker } from "../integrations/ConsoleForms";
import { PopularitySources } from "../integrations/PopularitySources";

// `pick`: the ready provider that goes into use when the user moves on
// without choosing one.
export function AiStep({ pick }: { pick: string | null }) {
  return (
    <>
      <h2>Connect an AI provider</h2>
      <p className="muted">
        Vantorium uses the AI subscription you already pay for to come up with phrases, adapt them per market and draft listings. Run each
        command in Terminal, then choose Check again. Any one provider is enough; you can add more later.
      </p>
      {pick ? (
        <p className="setupNote" role="status">
          {pick} is ready. Vantorium will use it when you continue, or choose another provider below.
        </p>
      ) : null}
      <AiSetupPanel />
    </>
  );
}

export function ConsolesStep() {
  return (
    <>
      <h2>Connect your developer accounts</h2>
      <ConsoleAccounts />
    </>
  );
}

function ConsoleAccounts() {
  const [store, setStore] = useState<Store>("apple");
  const accounts = useQuery(reads.consoleAccounts());
  return (
    <>
      <p className="muted">
        Optional. With a console key Vantorium reads your live listing (including the hidden keyword field), sees every app in your account
        and can publish new metadata. It never submits a version for review.
      </p>
      <ConsolePicker store={store} onChange={setStore} />
      <ConsoleForms
        store={store}
        replace={(s) => {
          const account = accounts.data?.find((a) => a.store === s);
          return account ? (
            <p>
              <Tag color="var(--good)">Connected</Tag>{" "}
              <span className="muted">
                {account.label} · {linkedText(account.appCount)}
              </span>
            </p>
          ) : null;
        }}
      />
      <p className="faint">{consoleNames[store]} keys are stored in your system keyring.</p>
    </>
  );
}

export function PopularityStep() {
  return (
    <>
      <h2>Add real popularity data</h2>
      <p className="muted">
        Every phrase gets an Estimate from the live store results, no account needed. Connect a source below to add a separate Popularity column
        with numbers from Apple or Google. The two are never mixed; you choose which one drives colours and verdicts.
      </p>
      <PopularitySources />
    </>
  );
}
