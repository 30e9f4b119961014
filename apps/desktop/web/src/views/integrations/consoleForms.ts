import type { ConsoleCredentials } from "../../api/types";
import { countOf } from "../../format/text";
import { holdsPrivateKey } from "./popularityForms";

// The page's checks of the console connection forms, each with the text
// shown at the field it concerns. Nothing is sent while one fails.

export const ascKeyFileError = (fileName: string, text: string): string | null =>
  holdsPrivateKey(text) ? null : `${fileName} isn't a private key. Download the .p8 again from App Store Connect.`;

// The key id an "AuthKey_XXXXXXXXXX.p8" file name carries, upper-cased.
export function keyIdFromFileName(fileName: string): string | null {
  const match = /AuthKey_([A-Za-z0-9]{10})\.p8$/.exec(fileName.trim());
  return match ? match[1].toUpperCase() : null;
}

export function keyIdError(keyId: string): string | null {
  const id = keyId.trim();
  if (!id) return "Enter the 10-character key ID, or drop the .p8 file to fill it in.";
  return /^[A-Z0-9]{10}$/.test(id) ? null : "Key ID is 10 letters and digits, like ABC123DEFG.";
}

export function issuerIdError(issuerId: string): string | null {
  const id = issuerId.trim();
  if (!id) return "Paste the Issuer ID shown above the keys table in App Store Connect.";
  return /^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$/.test(id)
    ? null
    : "Issuer ID is a UUID like 57246542-96fe-1a63-e053-0824d011072a. Copy it again from App Store Connect.";
}

export type ServiceAccountFile = { text: string; email: string; projectId: string | null };

// The service account a key file holds, or what is wrong with it.
export function readServiceAccount(text: string): ServiceAccountFile | { error: string } {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { error: "That file isn't valid JSON. Download the key again from Google Cloud › Service accounts › Keys." };
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return { error: "That JSON isn't a service account key." };
  const key = value as Record<string, unknown>;
  if (key.type !== "service_account" || typeof key.client_email !== "string") {
    return { error: 'Use a service account key file (it contains "type": "service_account").' };
  }
  return { text, email: key.client_email, projectId: typeof key.project_id === "string" ? key.project_id : null };
}

// Names split at line breaks and commas, trimmed, blanks dropped.
export const splitPackageNames = (text: string): string[] =>
  text
    .split(/[\n,]/)
    .map((name) => name.trim())
    .filter(Boolean);

const PACKAGE = /^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)+$/;

export function packageNamesError(names: readonly string[]): string | null {
  if (names.length === 0) return "Add at least one package name, like com.example.app.";
  const bad = names.filter((name) => !PACKAGE.test(name));
  return bad.length ? `These don't look like package names: ${bad.join(", ")}` : null;
}

const withLabel = (label: string) => (label.trim() ? { label: label.trim() } : {});

// Without a label the account is named by its key, in words a person
// reads: "App Store Connect key ABC123DEFG" rather than the key and the
// issuer's UUID.
export const ascCredentials = (keyId: string, issuerId: string, privateKeyPem: string, label: string): ConsoleCredentials => ({
  store: "apple",
  keyId: keyId.trim(),
  issuerId: issuerId.trim(),
  privateKeyPem,
  label: label.trim() || `App Store Connect key ${keyId.trim()}`,
});

// What an account's app count is: the apps of Vantorium bound to it.
export const linkedText = (appCount: number): string => (appCount === 0 ? "no apps linked yet" : `${countOf(appCount, "app")} linked`);

export const playCredentials = (serviceAccountJson: string, packageNames: string[], label: string): ConsoleCredentials => ({
  store: "google",
  serviceAccountJson,
  packageNames,
  ...withLabel(label),
});
