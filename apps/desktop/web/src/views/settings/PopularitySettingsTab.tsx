import { PopularitySources } from "../integrations/PopularitySources";

export function PopularitySettingsTab() {
  return (
    <section className="settingsSection" aria-labelledby="popularity-settings">
      <h2 id="popularity-settings">Real popularity</h2>
      <p className="muted">Shown as its own column next to the Estimate. Pick which drives scoring in General.</p>
      <PopularitySources />
    </section>
  );
}
