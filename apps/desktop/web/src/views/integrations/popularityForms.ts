import { errorDetail, friendlyMessage, type ApiError } from "../../api/errors";
import type { PopularityCredentials } from "../../api/types";
import { parseCsv } from "../../format/csv";

// What a form's submit gives: the credentials to send, or the one text that
// says what to fix first.
export type Checked = { credentials: PopularityCredentials } | { error: string };

const PRIVATE_KEY = /-----BEGIN (EC )?PRIVATE KEY-----/;

export const holdsPrivateKey = (text: string) => PRIVATE_KEY.test(text);

const blankKeys = (fields: Record<string, string>, keys: string[]) => keys.filter((k) => !fields[k]?.trim());

const fillIn = (blank: string[]) => `Fill in ${blank.join(", ")}.`;

export type AppleAdsFields = { clientId: string; teamId: string; keyId: string; orgId: string };

export function checkAppleAds(fields: AppleAdsFields, privateKeyPem: string | null): Checked {
  const blank = blankKeys(fields, ["clientId", "teamId", "keyId"]);
  if (blank.length > 0) return { error: fillIn(blank) };
  if (privateKeyPem === null) return { error: "Drop the private key you uploaded to Apple Ads." };
  const orgId = fields.orgId.trim();
  return {
    credentials: {
      source: "apple_ads",
      clientId: fields.clientId,
      teamId: fields.teamId,
      keyId: fields.keyId,
      privateKeyPem,
      ...(orgId ? { orgId } : {}),
    },
  };
}

export type GoogleAdsFields = {
  developerToken: string;
  customerId: string;
  oauthClientId: string;
  oauthClientSecret: string;
  refreshToken: string;
  loginCustomerId: string;
};

// Ten digits, with an optional hyphen after the third and the sixth.
const CUSTOMER_ID = /^\d{3}-?\d{3}-?\d{4}$/;

export function checkGoogleAds(fields: GoogleAdsFields): Checked {
  const customerId = fields.customerId.trim();
  const loginCustomerId = fields.loginCustomerId.trim();
  if (!CUSTOMER_ID.test(customerId)) return { error: "Customer ID is the 10-digit number at the top of Google Ads, like 123-456-7890." };
  if (loginCustomerId && !CUSTOMER_ID.test(loginCustomerId)) return { error: "Manager account ID is a 10-digit number, like 123-456-7890." };
  const blank = blankKeys(fields, ["developerToken", "customerId", "refreshToken", "oauthClientId", "oauthClientSecret"]);
  if (blank.length > 0) return { error: fillIn(blank) };
  return {
    credentials: {
      source: "google_ads_planner",
      developerToken: fields.developerToken,
      customerId: customerId.replaceAll("-", ""),
      refreshToken: fields.refreshToken,
      oauthClientId: fields.oauthClientId,
      oauthClientSecret: fields.oauthClientSecret,
      ...(loginCustomerId ? { loginCustomerId: loginCustomerId.replaceAll("-", "") } : {}),
    },
  };
}

const KEYWORD_COLUMNS = ["keyword", "phrase", "term"];

// A popularity CSV taken with its number of data rows, or why it was not.
export function readPopularityCsv(name: string, text: string): { rows: number } | { error: string } {
  const [head = [], ...rows] = parseCsv(text);
  if (!head.some((cell) => KEYWORD_COLUMNS.includes(cell.trim().toLowerCase()))) {
    return { error: `${name} needs a "keyword" column in the first row.` };
  }
  return { rows: rows.length };
}

// What a form says when the engine does not connect a source. The engine's
// reason for refusing what was entered ("Apple Ads org id must be a number")
// is shown as it is; the platform's own refusal and its rate limit are
// technical words, said here in the source's name with the words behind
// "Details".
export function connectFailureText(error: ApiError, source: string): string {
  switch (error.code) {
    case "popularity_error":
      return `${source} didn't accept these details. Check them against your account, then connect again.`;
    case "rate_limited":
      return `${source} is asking us to slow down. Wait a few minutes, then connect again.`;
    default: {
      const text = friendlyMessage(error);
      return error.code === "invalid_input" && errorDetail(error) !== null ? "Couldn't connect. Check the details and try again." : text;
    }
  }
}
