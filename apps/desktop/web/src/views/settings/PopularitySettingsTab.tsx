import { PopularitySources } from "../integrations/PopularitySources";
import { SettingsSection } from "./blocks";

export function PopularitySettingsTab() {
  return (
    <SettingsSection title="Real popularity" description="Shown as its own column next to the Estimate. Pick which drives scoring in General.">
      <PopularitySources />
    </SettingsSection>
  );
}
