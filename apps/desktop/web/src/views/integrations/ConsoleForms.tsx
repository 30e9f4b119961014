import { useQuery } from "@tanstack/react-query";
import { CircleCheck, FileCode, KeyRound } from "lucide-react";
import { useState, type FormEvent, type ReactNode } from "react";
import { commandClient } from "../../api/commandClient";
import { useDispatchAction } from "../../api/dispatchAction";
import { insideShell } from "../../api/backend";
import type { ConsoleCredentials, Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { unreachableText } from "../../api/errors";
import { consoleNames } from "../../format/labels";
import { Button } from "../../ui/Button";
import { ExternalLink } from "../../ui/ExternalLink";
import { TextArea, TextInput } from "../../ui/Field";
import { FileDrop } from "../../ui/FileDrop";
import { Segmented } from "../../ui/Segmented";
import {
  ascCredentials,
  ascKeyFileError,
  issuerIdError,
  keyIdError,
  keyIdFromFileName,
  packageNamesError,
  playCredentials,
  readServiceAccount,
  splitPackageNames,
  type ServiceAccountFile,
} from "./consoleForms";
import { ErrorLine } from "./ErrorLine";

const FAILED = "Couldn't connect. Check the key and try again.";

type FormProps = { onConnected?: () => void };

// Sends one console.connect; its failure is said in the form, never as a
// toast. Offline, the form says the console could not be reached.
function useConnect(onConnected: (() => void) | undefined) {
  const connect = useDispatchAction({ silent: true });
  const [connected, setConnected] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const send = (store: Store, credentials: ConsoleCredentials) => {
    setFailure(null);
    connect.mutate(
      { type: "console.connect", store, credentials },
      {
        onSuccess: () => {
          setConnected(true);
          onConnected?.();
        },
        onError: (error) => setFailure(unreachableText(error, consoleNames[store]) ?? (error.message || FAILED)),
      },
    );
  };
  return { send, busy: connect.isPending, connected, failure, setFailure };
}

function Connected({ name }: { name: string }) {
  return (
    <p className="consoleConnected">
      <CircleCheck size={16} aria-hidden="true" fill="var(--good)" color="var(--surface)" /> {name} is connected.
    </p>
  );
}

export function AscConnectForm({ onConnected }: FormProps) {
  const [file, setFile] = useState<{ name: string; text: string } | null>(null);
  const [keyId, setKeyId] = useState("");
  const [issuerId, setIssuerId] = useState("");
  const [label, setLabel] = useState("");
  const [errors, setErrors] = useState<{ file?: string | null; keyId?: string | null; issuer?: string | null }>({});
  const connect = useConnect(onConnected);
  const found = useQuery(reads.ascKeys(insideShell() && !connect.connected));
  const [readError, setReadError] = useState<string | null>(null);
  const [reading, setReading] = useState<string | null>(null);

  if (connect.connected) return <Connected name="App Store Connect" />;

  const load = (name: string, text: string) => {
    const error = ascKeyFileError(name, text);
    if (error) return setErrors((e) => ({ ...e, file: error }));
    setFile({ name, text });
    const fromName = keyIdFromFileName(name);
    if (fromName) setKeyId(fromName);
    setErrors((e) => ({ ...e, file: null, keyId: null }));
  };
  const useFound = (path: string) => {
    setReading(path);
    setReadError(null);
    commandClient
      .readAscKey(path)
      .then((key) => load(key.fileName, key.text))
      .catch((error: { message?: string }) => setReadError(error?.message ?? FAILED))
      .finally(() => setReading(null));
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const next = {
      file: file ? null : "Drop your AuthKey_….p8 file here first.",
      keyId: keyIdError(keyId),
      issuer: issuerIdError(issuerId),
    };
    setErrors(next);
    connect.setFailure(null);
    if (!file || next.keyId || next.issuer) return;
    connect.send("apple", ascCredentials(keyId, issuerId, file.text, label));
  };
  const others = (found.data ?? []).filter((key) => key.fileName !== file?.name);
  return (
    <form className="consoleForm" aria-label="Connect App Store Connect" noValidate onSubmit={submit}>
      <p className="muted">
        In App Store Connect, open Users and Access › Integrations › App Store Connect API and generate a key with the App Manager role. The key
        stays in your system keyring and is only sent to Apple.
      </p>
      {others.length ? (
        <div role="group" aria-label="Keys found on this computer" className="foundKeys">
          {others.map((key) => (
            <p key={key.path} className="foundKey">
              <span>
                Found <strong>{key.fileName}</strong> in {key.folder}.
              </span>
              <Button size="sm" loading={reading === key.path} onClick={() => useFound(key.path)}>
                Use this key
              </Button>
            </p>
          ))}
          <ErrorLine text={readError} />
        </div>
      ) : null}
      <FileDrop
        accept=".p8"
        testId="asc-p8"
        icon={<KeyRound size={18} aria-hidden="true" />}
        title={file ? file.name : "Drop your AuthKey_….p8 file"}
        hint={file ? "Key loaded. Drop another file to replace it." : "Or click to choose it. Apple only lets you download it once."}
        onFile={(read) => load(read.name, read.text)}
        onError={(message) => setErrors((e) => ({ ...e, file: message }))}
      />
      <ErrorLine text={errors.file} />
      <div className="fieldPair">
        <TextInput
          label="Key ID"
          value={keyId}
          maxLength={10}
          error={errors.keyId}
          hint="Filled in from the AuthKey_XXXXXXXXXX.p8 file name."
          onChange={(e) => setKeyId(e.target.value.toUpperCase().slice(0, 10))}
        />
        <TextInput
          label="Issuer ID"
          value={issuerId}
          placeholder="xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
          error={errors.issuer}
          hint={
            <>
              In App Store Connect go to Users and Access › Integrations › App Store Connect API (Team Keys). The Issuer ID is the UUID shown
              above the keys list; click Copy.{" "}
              <ExternalLink href="https://appstoreconnect.apple.com/access/integrations/api">Open App Store Connect</ExternalLink>
            </>
          }
          onChange={(e) => setIssuerId(e.target.value)}
          onBlur={() => issuerId.trim() && setErrors((e) => ({ ...e, issuer: issuerIdError(issuerId) }))}
        />
      </div>
      <TextInput label="Label (optional)" value={label} placeholder="Personal team" onChange={(e) => setLabel(e.target.value)} />
      <ErrorLine text={connect.failure} />
      <div>
        <Button type="submit" variant="primary" loading={connect.busy}>
          Connect App Store Connect
        </Button>
      </div>
    </form>
  );
}

export function PlayConnectForm({ onConnected }: FormProps) {
  const [file, setFile] = useState<ServiceAccountFile | null>(null);
  const [packages, setPackages] = useState("");
  const [label, setLabel] = useState("");
  const [errors, setErrors] = useState<{ file?: string | null; packages?: string | null }>({});
  const connect = useConnect(onConnected);

  if (connect.connected) return <Connected name="Google Play Console" />;

  const load = (text: string) => {
    const read = readServiceAccount(text);
    if ("error" in read) return setErrors((e) => ({ ...e, file: read.error }));
    setFile(read);
    setErrors((e) => ({ ...e, file: null }));
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const names = splitPackageNames(packages);
    const next = { file: file ? null : "Drop the service account .json key first.", packages: packageNamesError(names) };
    setErrors(next);
    connect.setFailure(null);
    if (!file || next.packages) return;
    connect.send("google", playCredentials(file.text, names, label));
  };
  return (
    <form className="consoleForm" aria-label="Connect Google Play Console" noValidate onSubmit={submit}>
      <p className="muted">
        Create a service account in Google Cloud, download a JSON key, then invite its email in Play Console › Users and permissions with access
        to the apps you publish. Google doesn't list apps for service accounts, so add the package names below.{" "}
        <ExternalLink href="https://console.cloud.google.com/iam-admin/serviceaccounts">Open Google Cloud</ExternalLink>
        {" · "}
        <ExternalLink href="https://play.google.com/console">Open Play Console</ExternalLink>
      </p>
      <FileDrop
        accept=".json,application/json"
        testId="play-json"
        icon={<FileCode size={18} aria-hidden="true" />}
        title={file ? file.email : "Drop the service account .json key"}
        hint={
          file
            ? `Project ${file.projectId ?? "unknown"}. Drop another file to replace it.`
            : "Create the key in Google Cloud › IAM › Service accounts › Keys › Add key › JSON, then invite the service account email in Play Console › Users and permissions."
        }
        onFile={(read) => load(read.text)}
        onError={(message) => setErrors((e) => ({ ...e, file: message }))}
      />
      <ErrorLine text={errors.file} />
      <TextArea
        label="Package names"
        rows={3}
        value={packages}
        error={errors.packages}
        hint="One per line, like com.example.app."
        onChange={(e) => setPackages(e.target.value)}
      />
      <TextInput label="Label (optional)" value={label} placeholder="Studio account" onChange={(e) => setLabel(e.target.value)} />
      <ErrorLine text={connect.failure} />
      <div>
        <Button type="submit" variant="primary" loading={connect.busy}>
          Connect Google Play
        </Button>
      </div>
    </form>
  );
}

// Which console's form shows.
export function ConsolePicker({ store, onChange }: { store: Store; onChange: (store: Store) => void }) {
  return (
    <Segmented
      label="Console"
      options={[
        { value: "apple", label: "App Store" },
        { value: "google", label: "Google Play" },
      ]}
      value={store}
      onChange={onChange}
    />
  );
}

// Both consoles' forms, the chosen one shown: switching keeps what each
// holds (Apple lets a key be downloaded once). `replace` shows something
// else in place of a store's form.
export function ConsoleForms({ store, replace }: { store: Store; replace?: (store: Store) => ReactNode }) {
  return (
    <>
      {(["apple", "google"] as const).map((s) => (
        <div key={s} hidden={s !== store}>
          {replace?.(s) ?? (s === "apple" ? <AscConnectForm /> : <PlayConnectForm />)}
        </div>
      ))}
    </>
  );
}

// The store to connect and its form.
export function ConsoleConnect() {
  const [store, setStore] = useState<Store>("apple");
  return (
    <>
      <ConsolePicker store={store} onChange={setStore} />
      <ConsoleForms store={store} />
    </>
  );
}
