import type { MetricDriver, Settings, Theme } from "../../api/types";
import { Segmented } from "../../ui/Segmented";
import { Switch } from "../../ui/Switch";
import { MetricToggles } from "../rankings/MetricToggles";
import { SettingsRow, SettingsSection, type SettingsPatch } from "./blocks";

const THEMES: { value: Theme; label: string }[] = [
  { value: "system", label: "System" },
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
];

const DRIVERS: { value: MetricDriver; label: string }[] = [
  { value: "estimate", label: "Estimate" },
  { value: "popularity", label: "Popularity" },
];

export function GeneralTab({ settings, save }: { settings: Settings; save: (patch: SettingsPatch) => void }) {
  return (
    <>
      <SettingsSection title="Appearance">
        <SettingsRow label="Theme">
          <Segmented label="Theme" options={THEMES} value={settings.theme} onChange={(theme) => save({ theme })} />
        </SettingsRow>
        <SettingsRow
          label="Rankings cells show"
          help="Pick any mix of rank, difficulty, estimated volume and real popularity. Also on the Rankings toolbar."
        >
          <MetricToggles label="Cells show" />
        </SettingsRow>
        <SettingsRow label="Blur app names" help="Hides app names and icons for screenshots and screen sharing.">
          <Switch labelHidden label="Blur app names" checked={settings.blurMode} onChange={(blurMode) => save({ blurMode })} />
        </SettingsRow>
      </SettingsSection>
      <SettingsSection
        title="Scoring"
        description="Estimate is our model built from the live top results in each store; it works everywhere without an account. Popularity comes from a source you connect (Apple Ads, Google Ads or a CSV). Choose which one drives colours, verdicts and opportunity scores."
      >
        <SettingsRow label="Demand comes from" help="Phrases without popularity data fall back to the estimate.">
          <Segmented
            label="Demand source"
            options={DRIVERS}
            value={settings.metricDriver}
            onChange={(metricDriver) => save({ metricDriver })}
          />
        </SettingsRow>
      </SettingsSection>
    </>
  );
}
