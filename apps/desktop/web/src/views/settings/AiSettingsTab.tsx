import type { Effort } from "../../api/types";
import { Segmented } from "../../ui/Segmented";
import { Switch } from "../../ui/Switch";
import { AiSetupPanel } from "../integrations/AiSetupPanel";
import { SettingsRow, SettingsSection, useSettings } from "./blocks";

const CONCURRENCY = [1, 2, 3, 4];

const EFFORTS: { value: Effort; label: string }[] = [
  { value: "low", label: "Low" },
  { value: "medium", label: "Medium" },
  { value: "high", label: "High" },
];

// How AI requests run, what the assistant may start by itself, and the
// providers with their set-up.
export function AiSettingsTab() {
  const { settings, save } = useSettings();
  return (
    <>
      {settings ? (
        <>
          <SettingsSection title="How AI runs">
            <SettingsRow label="Effort" help="Higher effort gives better phrases and listings, and takes longer.">
              <Segmented<Effort> label="Effort" options={EFFORTS} value={settings.aiEffort} onChange={(aiEffort) => save({ aiEffort })} />
            </SettingsRow>
            <SettingsRow label="Requests at once">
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
            </SettingsRow>
            <SettingsRow label="Fall back to another provider" help="If the chosen provider fails, try the next one that's ready.">
              <Switch
                label="Fall back to another provider"
                labelHidden
                checked={settings.aiFallback}
                onChange={(aiFallback) => save({ aiFallback })}
              />
            </SettingsRow>
          </SettingsSection>
          <SettingsSection
            title="Assistant"
            description="The assistant only proposes changes. You review each one in the chat and apply or dismiss it."
          >
            <SettingsRow
              label="Run rank checks without asking"
              help="Rank checks only read the stores, so they can start right away. Every other change still waits for you."
            >
              <Switch
                label="Run rank checks without asking"
                labelHidden
                checked={settings.assistantAutoRunChecks}
                onChange={(assistantAutoRunChecks) => save({ assistantAutoRunChecks })}
              />
            </SettingsRow>
          </SettingsSection>
        </>
      ) : null}
      <SettingsSection title="Providers">
        <AiSetupPanel />
      </SettingsSection>
    </>
  );
}
