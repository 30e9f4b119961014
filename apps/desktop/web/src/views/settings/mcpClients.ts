import type { McpClientStatus } from "../../api/types";

// Where the bridge executable lies when the program does not say.
export const defaultBridgePath = "/Applications/Vantorium.app/Contents/MacOS/vantorium-mcp";
const cursorInstallPage = "https://cursor.com/install-mcp";

export function clientHelp(client: McpClientStatus): string {
  if (!client.detected) return "Not found on this computer";
  if (client.stale) return "Points at a moved or older copy of Vantorium. Update to fix it.";
  if (client.installed) return "Installed";
  return "Found on this computer";
}

export function clientTag(client: McpClientStatus): { text: string; tone: "warn" | "good" } | null {
  if (client.stale) return { text: "Needs update", tone: "warn" };
  if (client.installed) return { text: "Installed", tone: "good" };
  return null;
}

export function mcpLead(clients: readonly McpClientStatus[]): string {
  const stale = clients.filter((c) => c.stale).length;
  if (stale === 0) {
    return "The MCP server lets coding agents read your rankings and run the same actions as this app. Vantorium must be running.";
  }
  const who = stale === 1 ? "One client points" : `${stale} clients point`;
  return `${who} at a moved or older copy of Vantorium, so its tools won't load. Press Update.`;
}

const bridgeCommand = (binary: string | null | undefined) => {
  const trimmed = binary?.trim() ?? "";
  return trimmed === "" ? defaultBridgePath : trimmed;
};

// The entry any client that reads an MCP JSON configuration takes.
export const otherClientsConfig = (binary: string | null | undefined): string =>
  JSON.stringify({ mcpServers: { vantorium: { command: bridgeCommand(binary), args: [] } } }, null, 2);

// Cursor's page that adds an MCP server; none without a bridge executable.
export function cursorLink(binary: string | null | undefined): string | null {
  const trimmed = binary?.trim() ?? "";
  if (trimmed === "") return null;
  const json = JSON.stringify({ command: trimmed, args: [] });
  const config = btoa(String.fromCharCode(...new TextEncoder().encode(json)));
  return `${cursorInstallPage}?${new URLSearchParams({ name: "vantorium", config }).toString()}`;
}
