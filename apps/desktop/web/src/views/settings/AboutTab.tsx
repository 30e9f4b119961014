import { useQuery } from "@tanstack/react-query";
import { normalizeError } from "../../api/errors";
import { reads } from "../../cache/reads";
import { ExternalLink } from "../../ui/ExternalLink";
import { Spinner } from "../../ui/Spinner";
import { SettingsRow, SettingsSection } from "./blocks";

const productSite = "https://vantorium.app";

// The program's version, platform and folders.
export function AboutTab() {
  const info = useQuery(reads.appInfo());
  if (info.isPending) return <Spinner label="Loading app details" />;
  if (info.error) {
    const message = normalizeError(info.error).message;
    return (
      <p className="error" role="alert">
        App details couldn't be loaded{message ? `: ${message}` : "."}
      </p>
    );
  }
  const app = info.data;
  return (
    <SettingsSection title="Vantorium" description={<ExternalLink href={productSite}>vantorium.app</ExternalLink>}>
      <SettingsRow label="Version">
        <span>{app.version}</span>
      </SettingsRow>
      <SettingsRow label="Platform">
        <span>{app.platform}</span>
      </SettingsRow>
      <SettingsRow label="Data folder" help="Projects, history and exports live here.">
        <code className="settingsPath">{app.dataDir}</code>
      </SettingsRow>
      <SettingsRow label="MCP server" help="Used by MCP clients you connect in Settings › MCP clients.">
        {app.mcpBinary ? <code className="settingsPath">{app.mcpBinary}</code> : <span className="faint">Not bundled</span>}
      </SettingsRow>
    </SettingsSection>
  );
}
