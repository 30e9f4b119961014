import "./integrations.css";
import { useMutation, useQuery } from "@tanstack/react-query";
import { CheckCircle2, Circle, SquareTerminal } from "lucide-react";
import { useEffect, useRef } from "react";
import { commandClient } from "../../api/commandClient";
import { useDispatchAction } from "../../api/dispatchAction";
import { friendlyMessage, normalizeError, type ApiError } from "../../api/errors";
import { isTerminalStep } from "../../api/pageTypes";
import type { AiInstallSource, AiProviderStatus, AiSetupStep } from "../../api/types";
import { reads } from "../../cache/reads";
import { uiStore, type AiFocus } from "../../state/uiStore";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { ErrorNote } from "../../ui/ErrorNote";
import { cx } from "../../ui/classes";
import { CopyCommand } from "../../ui/CopyCommand";
import { Spinner } from "../../ui/Spinner";
import { toast } from "../../ui/toast";
import { ErrorLine } from "./ErrorLine";

const sourceLabels: Record<AiInstallSource, string> = {
  path: "on PATH",
  common_dir: "installer folder",
  desktop_app: "desktop app",
};

// "Ready · 1.2s reply" when the last reply time is known.
export function readyText(latencyMs: number | null): string {
  return latencyMs ? `Ready · ${(latencyMs / 1000).toFixed(1)}s reply` : "Ready";
}

function StatusTags({ provider }: { provider: AiProviderStatus }) {
  return (
    <div className="aiTags">
      {provider.installed ? (
        <Tag color="var(--good)">{provider.version ? `Installed ${provider.version}` : "Installed"}</Tag>
      ) : (
        <Tag color="var(--ink-3)">Not installed</Tag>
      )}
      {provider.signedIn ? <Tag color="var(--good)">Signed in</Tag> : <Tag color="var(--ink-3)">Not signed in</Tag>}
      {provider.ready ? <Tag color="var(--good)">{readyText(provider.latencyMs)}</Tag> : <Tag color="var(--warn)">Not ready</Tag>}
    </div>
  );
}

function OpenInTerminal({ provider, step }: { provider: AiProviderStatus; step: AiSetupStep & { id: "install" | "sign_in" | "finish" } }) {
  const open = useMutation({
    mutationFn: () => commandClient.runAiSetup({ provider: provider.id, step: step.id }),
    onSuccess: () => toast.info(`Opened Terminal for "${step.title}". Choose Check again when it finishes.`),
    // The shell's own words name the command to run by hand.
    onError: (failure) => toast.error(normalizeError(failure).message || friendlyMessage(normalizeError(failure))),
  });
  return (
    <Button size="sm" icon={<SquareTerminal size={14} />} loading={open.isPending} aria-label={`Open in Terminal: ${step.title}`} onClick={() => open.mutate()}>
      Open in Terminal
    </Button>
  );
}

function SetupSteps({ provider }: { provider: AiProviderStatus }) {
  return (
    <ol className="stackList">
      {provider.steps.map((step) => (
        <li key={step.id} className={step.done ? "stepDone" : "stepTodo"}>
          <span className="aiStepHead">
            {step.done ? <CheckCircle2 size={16} aria-label="Done" role="img" /> : <Circle size={16} aria-label="To do" role="img" />}
            {step.title}
          </span>
          {step.command && !step.done ? (
            <span className="aiStepCommand">
              <CopyCommand command={step.command} />
              {isTerminalStep(step.id) ? <OpenInTerminal provider={provider} step={{ ...step, id: step.id }} /> : null}
            </span>
          ) : null}
        </li>
      ))}
    </ol>
  );
}

// What the note on the provider in use says after an AI error that a model
// or an installed copy fixes, and the update command it shows, if any.
export function fixHint(provider: AiProviderStatus, focus: "model" | "version"): { text: string; command: string | null } {
  if (focus === "model") {
    return { text: `The selected model isn't available in your ${provider.name} account or plan. Pick another model below.`, command: null };
  }
  const several = provider.installations.length >= 2;
  const command = provider.steps.find((s) => s.id === "install")?.command ?? null;
  const way = several ? "Pick a newer installed copy below" : "Update it";
  const end = command ? (several ? ", or update it:" : ":") : ".";
  return { text: `This copy of ${provider.name} is too old for the selected model. ${way}${end}`, command };
}

function FixHint({ provider, focus }: { provider: AiProviderStatus; focus: "model" | "version" }) {
  const { text, command } = fixHint(provider, focus);
  return (
    <div className="fixNote" role="note" aria-label="How to fix the last AI error">
      <p>{text}</p>
      {command ? <CopyCommand command={command} /> : null}
    </div>
  );
}

function ModelSelect({ provider, onPick }: { provider: AiProviderStatus; onPick: (model: string) => void }) {
  return (
    <label className="aiControl">
      <span className="label">Model</span>
      <select
        className="input"
        aria-label={`${provider.name} model`}
        data-fix="model"
        value={provider.model ?? provider.models[0]}
        onChange={(e) => onPick(e.target.value)}
      >
        {provider.models.map((m) => (
          <option key={m}>{m}</option>
        ))}
      </select>
    </label>
  );
}

function VersionSelect({ provider, busy, onPick }: { provider: AiProviderStatus; busy: boolean; onPick: (path: string) => void }) {
  const active = provider.installations.find((i) => i.active) ?? provider.installations[0];
  return (
    <label className="aiControl">
      <span className="label">Version</span>
      <select
        className="input"
        aria-label={`${provider.name} installed copy`}
        data-fix="version"
        title={active.path}
        disabled={busy}
        value={active.path}
        onChange={(e) => onPick(e.target.value)}
      >
        {provider.installations.map((i) => (
          <option key={i.path} value={i.path} title={i.path}>
            {i.version ?? "unknown version"} · {sourceLabels[i.source]}
          </option>
        ))}
      </select>
    </label>
  );
}

// What "Check again" found, said on the card it was asked from: the user is
// already in the AI settings, so no button leads there. The provider's own
// status line may already say it.
function CheckResult({ failure, shown }: { failure: ApiError; shown: string | null | undefined }) {
  if (failure.message.trim() === shown?.trim()) return null;
  return <ErrorNote failure={failure} />;
}

export function AiProviderCard({ provider, selected, focus }: { provider: AiProviderStatus; selected: boolean; focus: AiFocus }) {
  const action = useDispatchAction();
  const check = useDispatchAction({ silent: true });
  const shownError = provider.installed ? provider.error : null;
  const card = useRef<HTMLElement>(null);
  const hint = selected ? focus : null;
  useEffect(() => {
    if (!hint) return;
    card.current?.scrollIntoView({ block: "nearest" });
    card.current?.querySelector<HTMLElement>(`[data-fix="${hint}"]`)?.focus();
  }, [hint]);
  const pendingPath = action.isPending && action.variables.type === "ai.select" && action.variables.path !== undefined;
  return (
    <article ref={card} className={cx("card", "aiCard", selected && "cardSelected")} aria-label={provider.name}>
      <header className="aiCardHead">
        <h3>{provider.name}</h3>
        {selected ? <Tag color="var(--accent)">In use</Tag> : provider.ready ? <Tag color="var(--ink-3)">Not in use</Tag> : null}
      </header>
      <StatusTags provider={provider} />
      <SetupSteps provider={provider} />
      {/* Not installed is where everyone starts: the tag and the install step say it. */}
      <ErrorLine text={shownError} />
      {check.error && !check.isPending ? <CheckResult failure={check.error} shown={shownError} /> : null}
      {hint ? <FixHint provider={provider} focus={hint} /> : null}
      <div className="aiControls">
        <Button loading={check.isPending} onClick={() => check.mutate({ type: "ai.test", provider: provider.id })}>
          Check again
        </Button>
        {provider.ready && provider.models.length > 0 ? (
          <ModelSelect provider={provider} onPick={(model) => action.mutate({ type: "ai.select", provider: provider.id, model })} />
        ) : null}
        {provider.installations.length >= 2 ? (
          <VersionSelect provider={provider} busy={pendingPath} onPick={(path) => action.mutate({ type: "ai.select", provider: provider.id, path })} />
        ) : null}
        {provider.ready && !selected ? (
          <Button variant="primary" onClick={() => action.mutate({ type: "ai.select", provider: provider.id })}>
            Use {provider.name}
          </Button>
        ) : null}
      </div>
    </article>
  );
}

// The provider that goes into use when the user moves on without choosing
// one: the first ready provider, while none is in use.
export function providerToUse(providers: readonly AiProviderStatus[] | undefined, inUse: string | null | undefined): AiProviderStatus | null {
  if (inUse) return null;
  return providers?.find((p) => p.ready) ?? null;
}

// Every AI provider the engine knows, with its set-up steps; re-read while
// shown so steps done in a terminal tick off by themselves.
export function AiSetupPanel() {
  const ai = useQuery(reads.ai(true));
  const inUse = useQuery(reads.snapshot()).data?.settings.aiProvider ?? null;
  const focus = uiStore((ui) => ui.aiFocus);
  if (ai.data === undefined) {
    // The polling goes on, so a first read that failed may still be followed.
    return ai.isError ? <ErrorLine text="Couldn't read the AI providers yet. Vantorium keeps trying." /> : <Spinner label="Checking AI providers" />;
  }
  return (
    <div className="aiGrid">
      {ai.data.map((p) => (
        <AiProviderCard key={p.id} provider={p} selected={p.id === inUse} focus={focus} />
      ))}
    </div>
  );
}
