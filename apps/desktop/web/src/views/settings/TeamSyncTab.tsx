import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { commandClient } from "../../api/commandClient";
import { toastFailure } from "../../api/errorToast";
import type { SyncRole, SyncStatus } from "../../api/pageTypes";
import { queryKeys } from "../../cache/queryKeys";
import { reads } from "../../cache/reads";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { Segmented } from "../../ui/Segmented";
import { Spinner } from "../../ui/Spinner";
import { toast } from "../../ui/toast";
import { SettingsRow, SettingsSection } from "./blocks";
import { roleText, syncHelp, syncReadFailureText, syncTag } from "./teamSync";

const toneColor = { bad: "var(--bad)", warn: "var(--warn)", good: "var(--good)" } as const;

const inviteRoles = [
  { value: "editor", label: "Can edit" },
  { value: "viewer", label: "Can view" },
] as const;

// A sync command: its toast on success and the status read again; a
// failure shows its friendly text.
function useSyncCommand<T>(run: (arg: T) => Promise<unknown>, done: (arg: T) => string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: run,
    onSuccess: (_reply, arg) => {
      toast.success(done(arg));
      return client.invalidateQueries({ queryKey: queryKeys.sync() });
    },
    onError: toastFailure,
  });
}

// Sharing the data with a workspace: the demo has it, the desktop shell
// does not list this tab.
export function TeamSyncTab() {
  const status = useQuery(reads.sync());
  if (status.isPending) return <Spinner label="Loading sync status" />;
  if (status.error) return <p className="muted settingsAbsent">{syncReadFailureText(status.error)}</p>;
  return status.data.state === "off" ? <SyncOff /> : <SyncOn status={status.data} />;
}

function SyncOff() {
  const [workspace, setWorkspace] = useState("");
  const enable = useSyncCommand((name: string) => commandClient.ext.syncEnable(name), () => "Team sync is on");
  return (
    <SettingsSection
      title="Team sync"
      description="Vantorium keeps everything on this computer by default. Turn on sync to share apps, keywords and rank history with teammates or clients."
    >
      <SettingsRow label="Workspace name">
        <div className="settingsButtons">
          <input
            className="input compact"
            aria-label="Workspace name"
            placeholder="Low Tide Labs"
            value={workspace}
            onChange={(e) => setWorkspace(e.target.value)}
          />
          <Button variant="primary" size="sm" loading={enable.isPending} onClick={() => enable.mutate(workspace)}>
            Turn on sync
          </Button>
        </div>
      </SettingsRow>
    </SettingsSection>
  );
}

function SyncOn({ status }: { status: SyncStatus }) {
  const now = useSyncCommand(() => commandClient.ext.syncNow(), () => "Synced");
  const off = useSyncCommand(() => commandClient.ext.syncDisable(), () => "Team sync is off. Your data stays on this computer.");
  const tag = syncTag(status);
  return (
    <>
      <SettingsSection title="Team sync" description={`Workspace “${status.workspace ?? ""}”.`}>
        <SettingsRow label="Status" help={syncHelp(status)}>
          <div className="settingsButtons">
            <Tag color={toneColor[tag.tone]}>{tag.text}</Tag>
            <Button size="sm" loading={now.isPending} onClick={() => now.mutate(undefined)}>
              Sync now
            </Button>
            <Button variant="danger" size="sm" loading={off.isPending} onClick={() => off.mutate(undefined)}>
              Turn off sync
            </Button>
          </div>
        </SettingsRow>
      </SettingsSection>
      <SettingsSection title="Members">
        <ul className="stackList syncMembers" aria-label="Workspace members">
          {status.members.map((member) => (
            <li key={member.email}>
              <span className="truncate">{member.email}</span>
              <Tag>{roleText[member.role]}</Tag>
              {member.pending ? <Tag color={toneColor.warn}>Invited</Tag> : null}
            </li>
          ))}
        </ul>
        <InviteForm />
      </SettingsSection>
    </>
  );
}

function InviteForm() {
  const [email, setEmail] = useState("");
  const [role, setRole] = useState<SyncRole>("editor");
  const invite = useSyncCommand(
    (to: { email: string; role: SyncRole }) => commandClient.ext.syncInvite(to.email, to.role),
    (to) => `Invited ${to.email}`,
  );
  const submit = (e: FormEvent) => {
    e.preventDefault();
    invite.mutate({ email: email.trim(), role }, { onSuccess: () => setEmail("") });
  };
  return (
    <form className="syncInvite" onSubmit={submit}>
      <input
        className="input compact"
        type="email"
        aria-label="Invite by email"
        placeholder="teammate@example.com"
        value={email}
        onChange={(e) => setEmail(e.target.value)}
      />
      <Segmented label="Member role" options={inviteRoles} value={role as "editor" | "viewer"} onChange={setRole} />
      <Button type="submit" size="sm" loading={invite.isPending} disabled={email.trim() === ""}>
        Send invite
      </Button>
    </form>
  );
}
