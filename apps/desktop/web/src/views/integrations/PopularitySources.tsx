import "./integrations.css";
import { useQuery } from "@tanstack/react-query";
import { FileKey, FileSpreadsheet } from "lucide-react";
import { useState, type FormEvent, type ReactNode } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { ApiError } from "../../api/errors";
import type { PopularityProviderStatus, PopularitySource } from "../../api/types";
import { reads } from "../../cache/reads";
import { timeAgo } from "../../format/time";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { TextInput } from "../../ui/Field";
import { ErrorNote } from "../../ui/ErrorNote";
import { FileDrop } from "../../ui/FileDrop";
import { ErrorLine } from "./ErrorLine";
import { unservedText } from "./unservedMarkets";
import {
  checkAppleAds,
  checkGoogleAds,
  connectFailureText,
  holdsPrivateKey,
  readPopularityCsv,
  type AppleAdsFields,
  type Checked,
  type GoogleAdsFields,
} from "./popularityForms";

const descriptions: Record<PopularitySource, string> = {
  apple_ads: "Apple's search popularity for App Store phrases, from your Apple Ads account.",
  google_ads_planner: "Monthly Google web searches. A demand signal, not Play Store search volume.",
  imported: "Popularity numbers from a CSV export of another tool.",
};

// What stops a form: one of the page's checks, or the engine's answer.
type FormError = { check: string } | { failure: ApiError };

// One connect form: its fields, the error shown above the submit button, and
// the single `popularity.connect` it sends once the page's checks pass.
function ConnectForm({
  name,
  submit,
  check,
  label,
  onConnected,
  children,
}: FormProps & {
  name: string;
  submit: string;
  check: () => Checked;
  children: ReactNode;
}) {
  const connect = useDispatchAction({ silent: true });
  const [error, setError] = useState<FormError | null>(null);
  const send = (event: FormEvent) => {
    event.preventDefault();
    const checked = check();
    if ("error" in checked) return setError({ check: checked.error });
    setError(null);
    connect.mutate(
      { type: "popularity.connect", source: checked.credentials.source, credentials: checked.credentials },
      { onSuccess: onConnected, onError: (failure) => setError({ failure }) },
    );
  };
  return (
    <form className="popularityForm" aria-label={name} noValidate onSubmit={send}>
      {children}
      {error && "failure" in error ? (
        <ErrorNote failure={error.failure} text={connectFailureText(error.failure, label)} />
      ) : (
        <ErrorLine text={error?.check} />
      )}
      <div>
        <Button type="submit" variant="primary" loading={connect.isPending}>
          {submit}
        </Button>
      </div>
    </form>
  );
}

// `label`: the source's name, as the engine's status gives it.
type FormProps = { label: string; onConnected: () => void };

function useFields<T extends Record<string, string>>(empty: T) {
  const [fields, setFields] = useState(empty);
  const bind = (key: keyof T & string) => ({
    value: fields[key],
    onChange: (e: { target: { value: string } }) => setFields((f) => ({ ...f, [key]: e.target.value })),
  });
  return { fields, bind };
}

function AppleAdsForm(props: FormProps) {
  const { fields, bind } = useFields<AppleAdsFields>({ clientId: "", teamId: "", keyId: "", orgId: "" });
  const [key, setKey] = useState<{ name: string; text: string } | null>(null);
  const [fileError, setFileError] = useState<string | null>(null);
  return (
    <ConnectForm {...props} name="Connect Apple Ads" submit="Connect Apple Ads" check={() => checkAppleAds(fields, key?.text ?? null)}>
      <p className="muted">
        Uses your Apple Ads account to read Apple's own search popularity for your phrases. In Apple Ads, open Account settings › API, invite an API
        user and upload a public key.
      </p>
      <div className="fieldPair">
        <TextInput label="Client ID" placeholder="SEARCHADS.…" {...bind("clientId")} />
        <TextInput label="Team ID" placeholder="SEARCHADS.…" {...bind("teamId")} />
      </div>
      <div className="fieldPair">
        <TextInput label="Key ID" {...bind("keyId")} />
        <TextInput label="Organization ID" inputMode="numeric" hint="Optional when your user sees one account." {...bind("orgId")} />
      </div>
      <FileDrop
        accept=".pem,.p8,.key"
        icon={<FileKey size={20} aria-hidden="true" />}
        title={key?.name ?? "Drop the private key (.pem)"}
        hint="The key pair's private half. It stays in your system keyring."
        onError={setFileError}
        onFile={(file) => {
          if (!holdsPrivateKey(file.text)) return setFileError(`${file.name} isn't a private key.`);
          setFileError(null);
          setKey(file);
        }}
      />
      <ErrorLine text={fileError} />
    </ConnectForm>
  );
}

function GoogleAdsForm(props: FormProps) {
  const { fields, bind } = useFields<GoogleAdsFields>({
    developerToken: "",
    customerId: "",
    oauthClientId: "",
    oauthClientSecret: "",
    refreshToken: "",
    loginCustomerId: "",
  });
  return (
    <ConnectForm {...props} name="Connect Google Ads Keyword Planner" submit="Connect Google Ads" check={() => checkGoogleAds(fields)}>
      <p className="muted">
        Keyword Planner reports Google web-search demand, not Play Store searches. Vantorium shows it as a separate Popularity column so you can
        compare it with the store estimate.
      </p>
      <div className="fieldPair">
        <TextInput label="Developer token" {...bind("developerToken")} />
        <TextInput label="Customer ID" placeholder="123-456-7890" {...bind("customerId")} />
      </div>
      <div className="fieldPair">
        <TextInput label="OAuth client ID" placeholder="….apps.googleusercontent.com" {...bind("oauthClientId")} />
        <TextInput label="OAuth client secret" {...bind("oauthClientSecret")} />
      </div>
      <TextInput label="OAuth refresh token" hint="From the Google Ads API OAuth flow for your account." {...bind("refreshToken")} />
      <TextInput
        label="Manager account ID"
        placeholder="123-456-7890"
        hint="Optional. Only when you sign in through a manager (MCC) account."
        {...bind("loginCustomerId")}
      />
    </ConnectForm>
  );
}

function CsvForm(props: FormProps) {
  const [file, setFile] = useState<{ name: string; text: string; rows: number } | null>(null);
  const [fileError, setFileError] = useState<string | null>(null);
  const check = (): Checked =>
    file ? { credentials: { source: "imported", fileName: file.name, content: file.text } } : { error: "Drop a CSV file first." };
  return (
    <ConnectForm {...props} name="Import popularity CSV" submit="Import" check={check}>
      <p className="muted">Columns: keyword, country (optional), popularity 0–100. Exports from Astro and similar tools work as they are.</p>
      <FileDrop
        accept=".csv,text/csv"
        icon={<FileSpreadsheet size={20} aria-hidden="true" />}
        title={file ? `${file.name} · ${file.rows} rows` : "Drop a CSV file"}
        hint="Or click to choose it."
        onError={setFileError}
        onFile={({ name, text }) => {
          const read = readPopularityCsv(name, text);
          if ("error" in read) return setFileError(read.error);
          setFileError(null);
          setFile({ name, text, rows: read.rows });
        }}
      />
      <ErrorLine text={fileError} />
    </ConnectForm>
  );
}

const forms: Record<PopularitySource, (props: FormProps) => ReactNode> = {
  apple_ads: AppleAdsForm,
  google_ads_planner: GoogleAdsForm,
  imported: CsvForm,
};

function SourceCard({ source, open, onToggle }: { source: PopularityProviderStatus; open: boolean; onToggle: () => void }) {
  const disconnect = useDispatchAction();
  const Form = forms[source.source];
  return (
    <article className="card popularityCard" aria-label={source.label} data-source={source.source}>
      <header className="popularityHead">
        <h3>{source.label}</h3>
        {source.connected ? <Tag color="var(--good)">Connected</Tag> : <Tag>Not connected</Tag>}
        <span className="spacer" />
        {source.connected ? (
          <Button
            size="sm"
            variant="danger"
            loading={disconnect.isPending}
            onClick={() => disconnect.mutate({ type: "popularity.disconnect", source: source.source })}
          >
            Disconnect
          </Button>
        ) : (
          <Button size="sm" aria-expanded={open} onClick={onToggle}>
            {open ? "Cancel" : "Connect"}
          </Button>
        )}
      </header>
      <p className="muted">
        {descriptions[source.source]}
        {source.connected ? ` ${source.account ?? ""} · ${source.source === "imported" ? "imported" : "updated"} ${timeAgo(source.lastFetchedAt)}.` : null}
      </p>
      <ErrorLine text={source.error} />
      {source.unservedMarkets.length > 0 ? <p className="muted">{unservedText(source.unservedMarkets)}</p> : null}
      {open && !source.connected ? <Form label={source.label} onConnected={onToggle} /> : null}
    </article>
  );
}

// The popularity sources with their state; at most one connect form open.
export function PopularitySources() {
  const sources = useQuery(reads.popularity());
  const [open, setOpen] = useState<PopularitySource | null>(null);
  if (sources.data === undefined) {
    return sources.isError ? <ErrorLine text="Couldn't read the popularity sources. Try again in a moment." /> : null;
  }
  return (
    <div className="popularityList">
      {sources.data.map((s) => (
        <SourceCard key={s.source} source={s} open={open === s.source} onToggle={() => setOpen(open === s.source ? null : s.source)} />
      ))}
    </div>
  );
}
