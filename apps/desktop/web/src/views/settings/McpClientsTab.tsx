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
import { clientHelp, clientTag, cursorLink, mcpLead, otherClientsConfig } from "./mcpClients";
import { ErrorNote } from "../../ui/ErrorNote";

const toneColor = { warn: "var(--warn)", good: "var(--good)" } as const;

// The bridge in each AI client found on this computer, and the entry for any other.
export function McpClientsTab() {
  const clients = useQuery(reads.mcp());
  const info = useQuery(reads.appInfo());
  const binary = info.data?.mcpBinary ?? null;
  const copy = () =>
    navigator.clipboard
      .writeText(otherClientsConfig(binary))
      .then(() => toast.success("Copied the config."))
      .catch(() => toast.error("Couldn't copy. Select the text and copy it."));
  return (
    <>
      <SettingsSection title="Use Vantorium from your AI tools" description={clients.data ? mcpLead(clients.data) : undefined}>
        {clients.isPending ? <Spinner label="Loading AI clients" /> : null}
        {clients.error ? <ErrorNote failure={clients.error} /> : null}
        {clients.data?.map((client) => <ClientRow key={client.id} client={client} cursor={cursorLink(binary)} />)}
      </SettingsSection>
      <SettingsSection title="Other clients" description="Add this to any client that reads an MCP JSON config.">
        <pre className="settingsConfig">{otherClientsConfig(binary)}</pre>
        <div>
          <Button size="sm" icon={<Copy size={14} />} onClick={copy}>
            Copy config
          </Button>
        </div>
      </SettingsSection>
    </>
  );
}

function ClientRow({ client, cursor }: { client: McpClientStatus; cursor: string | null }) {
  const action = useMutation(actionMutation());
  const tag = clientTag(client);
  const busy = action.isPending;
  const install = () => action.mutate({ type: "mcp.install", client: client.id });
  return (
    <SettingsRow label={client.name} help={clientHelp(client)}>
      <div className="settingsButtons">
        {tag ? <Tag color={toneColor[tag.tone]}>{tag.text}</Tag> : null}
        {client.id === "cursor" && !client.installed && cursor ? (
          <Button variant="ghost" size="sm" onClick={() => commandClient.openExternal(cursor).catch(toastFailure)}>
            Add to Cursor
          </Button>
        ) : null}
        {client.stale ? (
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
        ) : (
          <Button size="sm" aria-label={`Install in ${client.name}`} loading={busy} disabled={!client.detected} onClick={install}>
            Install
          </Button>
        )}
      </div>
    </SettingsRow>
  );
}
