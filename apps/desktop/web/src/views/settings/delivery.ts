import type { AlertChannels, AlertDigest } from "../../api/types";

// What the user changed in the delivery section; an unset member shows the
// stored value.
export type DeliveryEdits = { webhook: string; email?: boolean; digest?: AlertDigest };

export function deliveryDraftChanged(edits: DeliveryEdits, stored: AlertChannels): boolean {
  const email = edits.email ?? stored.email;
  const digest = edits.digest ?? stored.digest;
  return edits.webhook.trim() !== "" || email !== stored.email || digest !== stored.digest;
}

export function slackHelp(stored: AlertChannels | undefined): string {
  if (stored?.slack) return `Connected (${stored.slackHint ?? "webhook saved"}). Paste a new URL to replace it.`;
  return "An incoming-webhook URL from your Slack workspace. It's kept in your system keyring.";
}

// E-mail goes to the account's address, which only a host with accounts
// supplies; the desktop program has none, so it offers no e-mail at all,
// and the section's description promises none.
export function deliveryIntro(emailTo: string | null): string {
  const where = emailTo ? "Slack or your inbox" : "Slack";
  return `Besides the in-app list and system notifications, send rank alerts to ${where}.`;
}

export function emailHelp(emailTo: string | null): string {
  if (emailTo) return `Alerts go to ${emailTo}, the address of your account.`;
  return "Email delivery isn't available in this build. Use Slack or system notifications.";
}
