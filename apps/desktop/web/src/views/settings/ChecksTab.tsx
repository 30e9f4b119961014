import type { AlertSettings, CheckSpeed, Settings } from "../../api/types";
import { Segmented } from "../../ui/Segmented";
import { Switch } from "../../ui/Switch";
import { GLOBAL_SCHEDULES } from "../apps/editProject";
import { DeliverySection } from "./DeliverySection";
import { NumberControl, SettingsRow, SettingsSection, type SettingsPatch } from "./blocks";

const SPEEDS: { value: CheckSpeed; label: string }[] = [
  { value: "normal", label: "Normal" },
  { value: "fast", label: "Fast" },
];

type AlertSwitch = { label: string; help?: string; field: "enabled" | "crossTop3" | "crossTop10" | "osNotifications" };
type AlertNumber = { label: string; help: string; field: "threshold" | "onlyTop"; min: number; max: number };

const ON_CROSSING = "Alert on these even when the move is small.";
const ALERT_ROWS: (AlertSwitch | AlertNumber)[] = [
  { label: "Alert on rank changes", field: "enabled" },
  { label: "Minimum move", help: "Ignore changes smaller than this many places.", field: "threshold", min: 1, max: 50 },
  { label: "Only within the top", help: "Ignore moves that stay below this rank.", field: "onlyTop", min: 3, max: 200 },
  { label: "Entering or leaving the top 3", help: ON_CROSSING, field: "crossTop3" },
  { label: "Entering or leaving the top 10", help: ON_CROSSING, field: "crossTop10" },
  { label: "System notifications", field: "osNotifications" },
];

export function ChecksTab({ settings, save }: { settings: Settings; save: (patch: SettingsPatch) => void }) {
  // The engine takes the alert settings as one record.
  const saveAlerts = (change: Partial<AlertSettings>) => save({ alerts: { ...settings.alerts, ...change } });
  return (
    <>
      <SettingsSection title="Rank checks" description="Checks run in the background while Vantorium is open, and resume after a restart.">
        <SettingsRow label="Check automatically" help="Each app can override this in its own settings.">
          <select
            className="input compact"
            aria-label="Check schedule"
            value={settings.checkSchedule}
            onChange={(e) => save({ checkSchedule: e.target.value as Settings["checkSchedule"] })}
          >
            {GLOBAL_SCHEDULES.map((s) => (
              <option key={s.value} value={s.value}>
                {s.label}
              </option>
            ))}
          </select>
        </SettingsRow>
        <SettingsRow label="Speed" help="Fast finishes sooner but is more likely to be throttled by the store.">
          <Segmented label="Speed" options={SPEEDS} value={settings.checkSpeed} onChange={(checkSpeed) => save({ checkSpeed })} />
        </SettingsRow>
        <SettingsRow label="Apps checked at once">
          <NumberControl
            label="Apps checked at once"
            value={settings.parallelApps}
            min={1}
            max={4}
            onSave={(parallelApps) => save({ parallelApps })}
          />
        </SettingsRow>
      </SettingsSection>
      <SettingsSection title="Rank alerts" description="Get told when a phrase moves after a check.">
        {ALERT_ROWS.map((row) => (
          <SettingsRow key={row.field} label={row.label} help={row.help}>
            {"min" in row ? (
              <NumberControl
                label={row.label}
                value={settings.alerts[row.field]}
                min={row.min}
                max={row.max}
                onSave={(value) => saveAlerts({ [row.field]: value })}
              />
            ) : (
              <Switch labelHidden label={row.label} checked={settings.alerts[row.field]} onChange={(on) => saveAlerts({ [row.field]: on })} />
            )}
          </SettingsRow>
        ))}
      </SettingsSection>
      <DeliverySection />
    </>
  );
}
