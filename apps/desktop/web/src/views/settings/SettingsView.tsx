import "./settings.css";
import { PageHead, PageSection } from "../../frame/PageSection";
import { uiStore } from "../../state/uiStore";
import { AboutTab } from "./AboutTab";
import { AiSettingsTab } from "./AiSettingsTab";
import { ChecksTab } from "./ChecksTab";
import { ConsolesTab } from "./ConsolesTab";
import { GeneralTab } from "./GeneralTab";
import { MarketsTab } from "./MarketsTab";
import { McpClientsTab } from "./McpClientsTab";
import { useSettings } from "./blocks";
import { PopularitySettingsTab } from "./PopularitySettingsTab";
import { settingsTab, settingsTabs, type SettingsTabId } from "./settingsTabs";
import { TeamSyncTab } from "./TeamSyncTab";
import { UpdatesTab } from "./UpdatesTab";

export function SettingsView() {
  const open = settingsTab(uiStore((ui) => ui.settingsTab));
  return (
    <PageSection label="Settings">
      <PageHead title="Settings" />
      <div className="settingsFrame">
        <nav aria-label="Settings sections" className="settingsNav">
          {settingsTabs().map((tab) => (
            <button
              key={tab.id}
              type="button"
              className="settingsNavItem"
              aria-current={tab.id === open.id ? "page" : undefined}
              onClick={() => uiStore.getState().openSettings(tab.id)}
            >
              <tab.icon size={15} aria-hidden="true" />
              {tab.label}
            </button>
          ))}
        </nav>
        <div className="settingsContent">
          <h2>{open.label}</h2>
          <TabContent id={open.id} />
        </div>
      </div>
    </PageSection>
  );
}

function TabContent({ id }: { id: SettingsTabId }) {
  const { settings, save } = useSettings();
  if (id === "ai") return <AiSettingsTab />;
  if (id === "popularity") return <PopularitySettingsTab />;
  if (id === "mcp") return <McpClientsTab />;
  if (id === "about") return <AboutTab />;
  if (id === "team") return <TeamSyncTab />;
  if (id === "consoles") return <ConsolesTab />;
  // The setting tabs draw nothing until the settings are loaded.
  if (!settings) return null;
  if (id === "checks") return <ChecksTab settings={settings} save={save} />;
  if (id === "markets") return <MarketsTab settings={settings} save={save} />;
  if (id === "updates") return <UpdatesTab settings={settings} save={save} />;
  return <GeneralTab settings={settings} save={save} />;
}
