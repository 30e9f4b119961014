import { useMutation, useQuery } from "@tanstack/react-query";
import { actionMutation } from "../../api/dispatchAction";
import { toastFailure } from "../../api/errorToast";
import type { Settings, UpdateStatus } from "../../api/types";
import { reads } from "../../cache/reads";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { ProgressBar } from "../../ui/ProgressBar";
import { Switch } from "../../ui/Switch";
import { SettingsRow, SettingsSection, type SettingsPatch } from "./blocks";

export function updateHelp(status: UpdateStatus): string {
  if (status.state === "available") return `Version ${status.latest ?? ""} is ready to download. ${status.notes ?? ""}`.trimEnd();
  if (status.state === "ready") return "Restart Vantorium to finish updating.";
  return status.error ?? "You're on the latest version.";
}

// The self-update's status with its one next step, and how updates come.
export function UpdatesTab({ settings, save }: { settings: Settings; save: (patch: SettingsPatch) => void }) {
  const status = useQuery(reads.updates()).data;
  const action = useMutation(actionMutation());
  // A check that could not reach the update service says so in the row
  // below; a toast on top would make an alarm of being offline.
  const checking = useMutation({
    ...actionMutation({ silent: true }),
    onError: (error) => {
      if (error.code !== "network_error") toastFailure(error);
    },
  });
  if (!status) return null;
  const check = (variant: "secondary" | "ghost") => (
    <Button
      size="sm"
      variant={variant}
      loading={status.state === "checking" || checking.isPending}
      onClick={() => checking.mutate({ type: "updates.check" })}
    >
      Check for updates
    </Button>
  );
  return (
    <SettingsSection title="Updates">
      <SettingsRow label={`Version ${status.current}`} help={updateHelp(status)}>
        {status.state === "available" ? (
          <Button size="sm" variant="primary" loading={action.isPending} onClick={() => action.mutate({ type: "updates.install" })}>
            Download and install
          </Button>
        ) : status.state === "downloading" ? (
          <ProgressBar label="Download progress" done={status.progress ?? 0} total={100} />
        ) : status.state === "ready" ? (
          <div className="settingsButtons">
            <Tag color="var(--good)">Ready to restart</Tag>
            {check("ghost")}
          </div>
        ) : (
          check("secondary")
        )}
      </SettingsRow>
      <SettingsRow label="Channel" help="Beta gets new features a week or two early.">
        <select
          className="input"
          aria-label="Update channel"
          value={settings.updateChannel}
          onChange={(e) => save({ updateChannel: e.target.value as Settings["updateChannel"] })}
        >
          <option value="stable">Stable</option>
          <option value="beta">Beta</option>
        </select>
      </SettingsRow>
      <SettingsRow label="Install updates automatically">
        <Switch label="Install updates automatically" labelHidden checked={settings.autoUpdate} onChange={(autoUpdate) => save({ autoUpdate })} />
      </SettingsRow>
    </SettingsSection>
  );
}
