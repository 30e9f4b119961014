import { useQuery } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Effort, Settings } from "../../api/types";
import { reads } from "../../cache/reads";
import { Segmented } from "../../ui/Segmented";
import { Switch } from "../../ui/Switch";
import { AiSetupPanel } from "../integrations/AiSetupPanel";

const CONCURRENCY = [1, 2, 3, 4];

function SettingRow({ label, help, children }: { label: string; help?: string; children: ReactNode }) {
  return (
    <div className="settingRow">
      <div>
        <strong>{label}</strong>
        {help ? <p className="muted">{help}</p> : null}
      </div>
      {children}
    </div>
  );
}

function HowAiRuns({ settings, save }: { settings: Settings; save: (patch: Partial<Settings>) => void }) {
  return (
    <section className="settingsSection" aria-labelledby="ai-how">
      <h2 id="ai-how">How AI runs</h2>
      <SettingRow label="Effort" help="Higher effort gives better phrases and listings, and takes longer.">
        <Segmented<Effort>
          label="Effort"
          options={[
            { value: "low", label: "Low" },
            { value: "medium", label: "Medium" },
            { value: "high", label: "High" },
          ]}
          value={settings.aiEffort}
          onChange={(aiEffort) => save({ aiEffort })}
        />
      </SettingRow>
      <SettingRow label="Requests at once">
        <select
          className="input"
          aria-label="Requests at once"
          value={settings.aiConcurrency}
          onChange={(e) => save({ aiConcurrency: Number(e.target.value) })}
        >
          {CONCURRENCY.map((n) => (
            <option key={n}>{n}</option>
          ))}
        </select>
      </SettingRow>
      <SettingRow label="Fall back to another provider" help="If the chosen provider fails, try the next one that's ready.">
        <Switch label="Fall back to another provider" checked={settings.aiFallback} onChange={(aiFallback) => save({ aiFallback })} />
      </SettingRow>
    </section>
  );
}

// How AI requests run, what the assistant may start by itself, and the
// providers with their set-up.
export function AiSettingsTab() {
  const settings = useQuery(reads.snapshot()).data?.settings;
  const action = useDispatchAction();
  const save = (patch: Partial<Settings>) => action.mutate({ type: "settings.save", settings: patch });
  return (
    <>
      {settings ? (
        <>
          <HowAiRuns settings={settings} save={save} />
          <section className="settingsSection" aria-labelledby="ai-assistant">
            <h2 id="ai-assistant">Assistant</h2>
            <p className="muted">The assistant only proposes changes. You review each one in the chat and apply or dismiss it.</p>
            <SettingRow
              label="Run rank checks without asking"
              help="Rank checks only read the stores, so they can start right away. Every other change still waits for you."
            >
              <Switch
                label="Run rank checks without asking"
                checked={settings.assistantAutoRunChecks}
                onChange={(assistantAutoRunChecks) => save({ assistantAutoRunChecks })}
              />
            </SettingRow>
          </section>
        </>
      ) : null}
      <section className="settingsSection" aria-labelledby="ai-providers">
        <h2 id="ai-providers">Providers</h2>
        <AiSetupPanel />
      </section>
    </>
  );
}
