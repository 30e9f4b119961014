import { useMutation, useQuery } from "@tanstack/react-query";
import { Copy } from "lucide-react";
import { actionMutation } from "../../api/dispatchAction";
import { toastFailure } from "../../api/errorToast";
import { commandClient } from "../../api/commandClient";
import type { McpClientStatus } from "../../api/types";
import { reads } from "../../cache/reads";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { Spinner } from "../../ui/Spinner";
import { toast } from "../../ui/toast";
import { SettingsRow, SettingsSection } from "./blocks";
import { bridgeOf, clientHelp, clientTag, cursorLink, mcpLead, notBundledText, otherClientsConfig } from "./mcpClients";
import { ErrorNote } from "../../ui/ErrorNote";

const toneColor = { warn: "var(--warn)", good: "var(--good)" } as const;

// The bridge in each AI client found on this computer, and the entry for
// any other. A build without the bridge program says so once and offers
// only the removal of entries made before.
export function McpClientsTab() {
  const clients = useQuery(reads.mcp());
  const info = useQuery(reads.appInfo());
  const bridge = info.data ? bridgeOf(info.data.mcpBinary) : undefined;
  const copy = (config: string) =>
    navigator.clipboard
      .writeText(config)
      .then(() => toast.success("Copied the config."))
      .catch(() => toast.error("Couldn't copy. Select the text and copy it."));
  const lead = bridge === null ? notBundledText : clients.data ? mcpLead(clients.data) : undefined;
  return (
    <>
      <SettingsSection title="Use Vantorium from your AI tools" description={lead}>
        {clients.isPending || info.isPending ? <Spinner label="Loading AI clients" /> : null}
        {clients.error ? <ErrorNote failure={clients.error} /> : null}
        {bridge !== undefined ? clients.data?.map((client) => <ClientRow key={client.id} client={client} bridge={bridge} />) : null}
      </SettingsSection>
      {bridge ? (
        <SettingsSection title="Other clients" description="Add this to any client that reads an MCP JSON config.">
          <pre className="settingsConfig">{otherClientsConfig(bridge)}</pre>
          <div>
            <Button size="sm" icon={<Copy size={14} />} onClick={() => copy(otherClientsConfig(bridge))}>
              Copy config
            </Button>
          </div>
        </SettingsSection>
      ) : null}
    </>
  );
}

function ClientRow({ client, bridge }: { client: McpClientStatus; bridge: string | null }) {
  const action = useMutation(actionMutation());
  const tag = clientTag(client);
  const cursor = cursorLink(bridge);
  const busy = action.isPending;
  const install = () => action.mutate({ type: "mcp.install", client: client.id });
  return (
    <SettingsRow label={client.name} help={clientHelp(client, bridge !== null)}>
      <div className="settingsButtons">
        {tag ? <Tag color={toneColor[tag.tone]}>{tag.text}</Tag> : null}
        {client.id === "cursor" && !client.installed && cursor ? (
          <Button variant="ghost" size="sm" onClick={() => commandClient.openExternal(cursor).catch(toastFailure)}>
            Add to Cursor
          </Button>
        ) : null}
        {client.stale && bridge ? (
          <Button size="sm" aria-label={`Update ${client.name}`} loading={busy} onClick={install}>
            Update
          </Button>
        ) : null}
        {client.installed ? (
          <Button
            variant="danger"
            size="sm"
            aria-label={`Remove from ${client.name}`}
            loading={busy}
            onClick={() => action.mutate({ type: "mcp.uninstall", client: client.id })}
          >
            Remove
          </Button>
        ) : bridge ? (
          <Button size="sm" aria-label={`Install in ${client.name}`} loading={busy} disabled={!client.detected || client.problem !== undefined} onClick={install}>
            Install
          </Button>
        ) : null}
      </div>
    </SettingsRow>
  );
}
