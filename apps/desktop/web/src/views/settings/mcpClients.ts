import type { McpClientStatus } from "../../api/types";

const cursorInstallPage = "https://cursor.com/install-mcp";

// `bundled`: this build carries the bridge program, so an entry can be updated.
export function clientHelp(client: McpClientStatus, bundled = true): string {
  if (client.problem) return client.problem;
  if (!client.detected) return "Not found on this computer";
  if (client.stale) return bundled ? "Points at a moved or older copy of Vantorium. Update to fix it." : "Points at a bridge this build doesn't have.";
  if (client.installed) return "Installed";
  return "Found on this computer";
}

export function clientTag(client: McpClientStatus): { text: string; tone: "warn" | "good" } | null {
  if (client.stale) return { text: "Needs update", tone: "warn" };
  if (client.installed) return { text: "Installed", tone: "good" };
  return null;
}

// Said once, in place of the lead, where this build carries no bridge
// program: nothing on the tab then offers to add one.
export const notBundledText =
  "The MCP bridge (vantorium-mcp) isn't bundled in this build, so AI clients can't be connected to Vantorium. Entries added before can still be removed.";

export const bridgeOf = (binary: string | null | undefined): string | null => {
  const trimmed = binary?.trim() ?? "";
  return trimmed === "" ? null : trimmed;
};

export function mcpLead(clients: readonly McpClientStatus[]): string {
  const stale = clients.filter((c) => c.stale).length;
  if (stale === 0) {
    return "The MCP server lets coding agents read your rankings and run the same actions as this app. Vantorium must be running.";
  }
  const who = stale === 1 ? "One client points" : `${stale} clients point`;
  return `${who} at a moved or older copy of Vantorium, so its tools won't load. Press Update.`;
}

// The entry any client that reads an MCP JSON configuration takes: the
// bridge program beside this one. Without it there is no entry to give (a
// path that does not exist would only break the client's configuration).
export const otherClientsConfig = (binary: string): string =>
  JSON.stringify({ mcpServers: { vantorium: { command: binary, args: [] } } }, null, 2);

// Cursor's page that adds an MCP server; none without a bridge executable.
export function cursorLink(binary: string | null | undefined): string | null {
  const bridge = bridgeOf(binary);
  if (bridge === null) return null;
  const json = JSON.stringify({ command: bridge, args: [] });
  const config = btoa(String.fromCharCode(...new TextEncoder().encode(json)));
  return `${cursorInstallPage}?${new URLSearchParams({ name: "vantorium", config }).toString()}`;
}
