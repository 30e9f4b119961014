import { describe, expect, test } from "vitest";
import {
  ascCredentials,
  ascKeyFileError,
  issuerIdError,
  keyIdError,
  keyIdFromFileName,
  linkedText,
  packageNamesError,
  readServiceAccount,
  splitPackageNames,
} from "./consoleForms";

const PEM = "-----BEGIN PRIVATE KEY-----\nMIGT\n-----END PRIVATE KEY-----\n";

describe("the App Store Connect form's checks", () => {
  test("a key file name fills the key id, upper-cased", () => {
    expect(keyIdFromFileName(" AuthKey_abc123defg.p8 ")).toBe("ABC123DEFG");
    expect(keyIdFromFileName("AuthKey_short.p8")).toBeNull();
  });

  test("a file without a private key is named in the error", () => {
    expect(ascKeyFileError("notes.p8", "hello")).toBe("notes.p8 isn't a private key. Download the .p8 again from App Store Connect.");
    expect(ascKeyFileError("AuthKey_ABC123DEFG.p8", PEM)).toBeNull();
  });

  test.each<[string, string | null]>([
    ["", "Enter the 10-character key ID, or drop the .p8 file to fill it in."],
    ["abc123defg", "Key ID is 10 letters and digits, like ABC123DEFG."],
    ["ABC123DEFG", null],
  ])("key id %j", (keyId, error) => expect(keyIdError(keyId)).toBe(error));

  test.each<[string, boolean]>([
    ["57246542-96FE-1A63-E053-0824D011072A", true],
    ["57246542-96fe-1a63-e053-0824d011072", false],
  ])("issuer id %s passes: %s", (issuer, passes) => expect(issuerIdError(issuer) === null).toBe(passes));

  test("the credentials carry trimmed ids and a label people read, the key's when none is given", () => {
    expect(ascCredentials(" ABC123DEFG ", " id ", PEM, "  ")).toEqual({
      store: "apple",
      keyId: "ABC123DEFG",
      issuerId: "id",
      privateKeyPem: PEM,
      label: "App Store Connect key ABC123DEFG",
    });
    expect(ascCredentials("K", "I", PEM, " Team ")).toMatchObject({ label: "Team" });
  });

  test("an account's count is of the apps linked to it", () => {
    expect([0, 1, 3].map(linkedText)).toEqual(["no apps linked yet", "1 app linked", "3 apps linked"]);
  });
});

describe("the Google Play form's checks", () => {
  test.each<[string, string, string]>([
    ["not JSON", "{", "That file isn't valid JSON. Download the key again from Google Cloud › Service accounts › Keys."],
    ["an array", "[]", "That JSON isn't a service account key."],
    ["another key type", '{"type":"user"}', 'Use a service account key file (it contains "type": "service_account").'],
  ])("%s is refused", (_, text, error) => expect(readServiceAccount(text)).toEqual({ error }));

  test("a service account key gives its e-mail and project", () => {
    const text = '{"type":"service_account","client_email":"a@b.iam.gserviceaccount.com","project_id":"p-1"}';
    expect(readServiceAccount(text)).toEqual({ text, email: "a@b.iam.gserviceaccount.com", projectId: "p-1" });
  });

  test("names split at commas and lines alike; bad ones are listed", () => {
    expect(splitPackageNames("com.a.app, com.b.app")).toEqual(splitPackageNames("com.a.app\ncom.b.app\n"));
    expect(packageNamesError([])).toBe("Add at least one package name, like com.example.app.");
    expect(packageNamesError(["nodot", "1com.x", "com.ok.app"])).toBe("These don't look like package names: nodot, 1com.x");
  });
});
