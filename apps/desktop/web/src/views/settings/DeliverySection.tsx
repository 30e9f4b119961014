import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { toastFailure } from "../../api/errorToast";
import type { ApiError } from "../../api/errors";
import type { AlertChannels, AlertDigest } from "../../api/types";
import { reads } from "../../cache/reads";
import { Button } from "../../ui/Button";
import { ErrorNote } from "../../ui/ErrorNote";
import { Segmented } from "../../ui/Segmented";
import { Switch } from "../../ui/Switch";
import { toast } from "../../ui/toast";
import { SettingsRow, SettingsSection } from "./blocks";
import { deliveryDraftChanged, deliveryIntro, slackHelp, emailHelp, type DeliveryEdits } from "./delivery";

const TIMINGS: { value: AlertDigest; label: string }[] = [
  { value: "instant", label: "Right away" },
  { value: "daily", label: "Daily summary" },
];

const WEBHOOK_EXAMPLE = "https://hooks.slack.com/services/T0000/B0000/\u2026";

export function DeliverySection() {
  const channels = useQuery(reads.alertChannels());
  return (
    <SettingsSection title="Deliver alerts" description={deliveryIntro(channels.data?.emailTo ?? null)}>
      {channels.error ? (
        <ErrorNote failure={channels.error} />
      ) : (
        <DeliveryRows stored={channels.data} />
      )}
    </SettingsSection>
  );
}

function DeliveryRows({ stored }: { stored: AlertChannels | undefined }) {
  const [edits, setEdits] = useState<DeliveryEdits>({ webhook: "" });
  // Why the last save was refused ("That isn't a Slack incoming-webhook URL…"), under the field.
  const [saveError, setSaveError] = useState<ApiError | null>(null);
  const save = useDispatchAction({ silent: true });
  const remove = useDispatchAction({ silent: true });
  const testSlack = useDispatchAction({ silent: true });
  const testEmail = useDispatchAction({ silent: true });
  const email = edits.email ?? stored?.email ?? false;
  const digest = edits.digest ?? stored?.digest ?? "instant";
  const testing = testSlack.isPending || testEmail.isPending;
  const webhook = edits.webhook.trim();
  const emailOffered = Boolean(stored?.emailTo);

  const saveDraft = () =>
    save.mutate(
      { type: "alerts.channels.save", email, digest, ...(webhook ? { slackWebhook: webhook } : {}) },
      {
        onSuccess: () => {
          setEdits({ webhook: "" });
          setSaveError(null);
          toast.success("Alert delivery saved");
        },
        onError: setSaveError,
      },
    );

  return (
    <>
      <SettingsRow label="Slack" help={slackHelp(stored)}>
        <input
          className="input compact deliveryWebhook"
          type="url"
          aria-label="Slack webhook URL"
          autoComplete="off"
          spellCheck={false}
          placeholder={WEBHOOK_EXAMPLE}
          value={edits.webhook}
          aria-invalid={saveError ? true : undefined}
          aria-describedby={saveError ? "delivery-save-error" : undefined}
          onChange={(e) => setEdits({ ...edits, webhook: e.target.value })}
        />
      </SettingsRow>
      {saveError ? <ErrorNote failure={saveError} id="delivery-save-error" /> : null}
      <SettingsRow label="Email" help={emailHelp(stored?.emailTo ?? null)}>
        {emailOffered ? (
          <Switch labelHidden label="Email me rank alerts" checked={email} onChange={(on) => setEdits({ ...edits, email: on })} />
        ) : null}
      </SettingsRow>
      <SettingsRow label="Send" help="Daily sends one summary a day instead of a message per check.">
        <Segmented label="Alert delivery timing" options={TIMINGS} value={digest} onChange={(d) => setEdits({ ...edits, digest: d })} />
      </SettingsRow>
      {stored?.lastDeliveryError ? (
        <p className="deliveryError" role="status">
          Last delivery failed: {stored.lastDeliveryError}
        </p>
      ) : null}
      <div className="settingsButtons">
        <Button
          variant="primary"
          loading={save.isPending}
          disabled={!stored || testing || !deliveryDraftChanged(edits, stored)}
          onClick={saveDraft}
        >
          Save delivery
        </Button>
        <Button
          loading={testSlack.isPending}
          disabled={!stored?.slack}
          onClick={() =>
            testSlack.mutate(
              { type: "alerts.channels.test", channel: "slack" },
              { onSuccess: () => toast.success("Test message sent to Slack"), onError: toastFailure },
            )
          }
        >
          Send test to Slack
        </Button>
        {emailOffered ? (
          <Button
            loading={testEmail.isPending}
            disabled={!stored?.email}
            onClick={() =>
              testEmail.mutate(
                { type: "alerts.channels.test", channel: "email" },
                {
                  onSuccess: () => toast.success(stored?.emailTo ? `Test email sent to ${stored.emailTo}` : "Test email sent"),
                  onError: toastFailure,
                },
              )
            }
          >
            Send test email
          </Button>
        ) : null}
        {stored?.slack ? (
          <Button
            variant="ghost"
            loading={remove.isPending}
            onClick={() =>
              remove.mutate(
                { type: "alerts.channels.save", slackWebhook: "", email, digest },
                { onSuccess: () => toast.success("Slack delivery removed"), onError: toastFailure },
              )
            }
          >
            Remove Slack
          </Button>
        ) : null}
      </div>
    </>
  );
}
