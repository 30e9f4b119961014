import "./assistant.css";
import { useQuery } from "@tanstack/react-query";
import { AlertTriangle, Check, Eraser, Plus, Sparkles, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useDispatchAction } from "../api/dispatchAction";
import { asSentence } from "../api/errors";
import type { AiProviderStatus, AssistantChange, AssistantChangeStatus, AssistantMessage, AssistantScope } from "../api/types";
import { reads } from "../cache/reads";
import { useCurrentProject } from "../frame/currentProject";
import { uiStore } from "../state/uiStore";
import { Button } from "../ui/Button";
import { Drawer } from "../ui/Drawer";
import { EmptyState } from "../ui/EmptyState";
import { Segmented } from "../ui/Segmented";
import { commandsOfScope, isDestructive, suggestionsFor } from "./slashCommands";

const PENDING_POLL_MS = 800;

const scopeOptions = [
  { value: "keywords", label: "Keywords" },
  { value: "optimizer", label: "Listing" },
] as const;

const statusTags: Record<AssistantChangeStatus, { text: string; tone: string }> = {
  proposed: { text: "Proposed", tone: "ink" },
  applied: { text: "Applied", tone: "good" },
  dismissed: { text: "Dismissed", tone: "faint" },
  failed: { text: "Failed", tone: "bad" },
};

const intros: Record<AssistantScope, string> = {
  keywords: "Ask about this app's phrases, markets and rivals. I can see its rankings and demand numbers.",
  optimizer: "Ask about your listing drafts. I can see the options, phrases and locales in the Listing studio.",
};

const thinkingMessage: AssistantMessage = { id: "thinking", role: "assistant", text: "", at: "", keywords: [], changes: [], pending: true };

const aiName = (ai: AiProviderStatus, separator: string) => (ai.model ? `${ai.name}${separator}${ai.model}` : ai.name);

// The assistant side panel: a chat about the chosen app's keywords or its
// listing, whose replies propose changes the user applies or dismisses.
export function AssistantPanel() {
  const open = uiStore((ui) => ui.assistantOpen);
  const close = () => uiStore.getState().setAssistant(false);
  return (
    <Drawer open={open} onClose={close} label="Assistant">
      <AssistantBody onClose={close} />
    </Drawer>
  );
}

function AssistantBody({ onClose }: { onClose: () => void }) {
  const { project } = useCurrentProject();
  const view = uiStore((ui) => ui.view);
  const [scope, setScope] = useState<AssistantScope>(view === "studio" ? "optimizer" : "keywords");
  const [chosenAi, setChosenAi] = useState<string>("");
  const ai = useQuery(reads.ai());
  const ready = (ai.data ?? []).filter((p) => p.ready);
  const inUse = ready.find((p) => p.id === chosenAi) ?? ready[0] ?? null;
  // Read again every 800 ms while a turn is being written.
  const thread = useQuery({
    ...reads.assistant(project?.id ?? "", scope),
    enabled: Boolean(project),
    refetchInterval: (query) => (query.state.data?.messages.some((m) => m.pending) ? PENDING_POLL_MS : false),
  });
  // A turn the engine is still working on shows as the assistant thinking.
  const snapshot = useQuery(reads.snapshot());
  const working = (snapshot.data?.jobs ?? []).some(
    (j) => j.kind === "assistant" && j.projectId === project?.id && (j.status === "queued" || j.status === "running"),
  );
  const stored = thread.data?.messages ?? [];
  const messages = working && !stored.some((m) => m.pending) ? [...stored, thinkingMessage] : stored;
  const pending = messages.some((m) => m.pending);
  const clear = useDispatchAction();

  return (
    <>
      <div className="drawerHead assistantHead">
        <div className="assistantTitle">
          <Sparkles size={18} aria-hidden="true" />
          <div>
            <h2>Assistant</h2>
            <p className="muted small blur-sensitive">
              {project?.name ?? "No app selected"} · {inUse ? aiName(inUse, " (") + (inUse.model ? ")" : "") : "No AI connected"}
            </p>
          </div>
        </div>
        <div className="assistantHeadActions">
          <Button
            variant="ghost"
            size="sm"
            icon={<Eraser size={16} />}
            aria-label="Clear chat"
            title="Clear chat"
            disabled={!project || messages.length === 0 || clear.isPending}
            onClick={() => project && clear.mutate({ type: "assistant.clear", projectId: project.id })}
          />
          <Button variant="ghost" size="sm" icon={<X size={16} />} aria-label="Close assistant" onClick={onClose} />
        </div>
      </div>
      <div className="assistantBar">
        <Segmented label="Conversation about" options={scopeOptions} value={scope} onChange={setScope} />
        {ready.length > 0 && (
          <label className="assistantAi">
            <span className="visually-hidden">AI for this chat</span>
            <select className="input compact" aria-label="AI for this chat" value={chosenAi} onChange={(e) => setChosenAi(e.target.value)}>
              <option value="">Default ({ready[0].name})</option>
              {ready.map((p) => (
                <option key={p.id} value={p.id}>
                  {aiName(p, " · ")}
                </option>
              ))}
            </select>
          </label>
        )}
      </div>
      {project ? (
        <>
          <Thread projectId={project.id} scope={scope} messages={messages} />
          <Composer projectId={project.id} scope={scope} ai={chosenAi || null} busyTurn={pending} />
        </>
      ) : (
        <div className="drawerBody">
          <EmptyState heading="Pick an app first" text="Add or select an app, then ask about its keywords or listing." />
        </div>
      )}
    </>
  );
}

function Thread({ projectId, scope, messages }: { projectId: string; scope: AssistantScope; messages: AssistantMessage[] }) {
  const end = useRef<HTMLDivElement>(null);
  const lastPending = messages.at(-1)?.pending ?? false;
  useEffect(() => {
    // An empty thread keeps its introduction in view.
    if (messages.length > 0) end.current?.scrollIntoView?.({ block: "end" });
  }, [messages.length, lastPending]);
  return (
    <div className="drawerBody assistantThread" aria-live="polite">
      {messages.length === 0 ? (
        <div className="assistantIntro">
          <p>{intros[scope]}</p>
          <div className="assistantStarters">
            {commandsOfScope(scope).map((c) => (
              <button key={c.name} type="button" className="assistantStarter" onClick={() => uiStore.getState().setAssistant(true, `/${c.name} `)}>
                <strong>{c.hint}</strong>
                <span className="muted">{c.description}</span>
              </button>
            ))}
          </div>
        </div>
      ) : (
        messages.map((m) => <Bubble key={m.id} projectId={projectId} message={m} />)
      )}
      <div ref={end} />
    </div>
  );
}

function Bubble({ projectId, message }: { projectId: string; message: AssistantMessage }) {
  if (message.pending) {
    return (
      <div className="bubble assistant" role="status" aria-label="Assistant is thinking">
        <span className="thinking" aria-hidden="true">
          <i />
          <i />
          <i />
        </span>
      </div>
    );
  }
  const mine = message.role === "user";
  return (
    <div className={`bubble ${mine ? "user" : "assistant"}`} aria-label={mine ? "You said" : "Assistant replied"}>
      <p className="bubbleText">{message.text}</p>
      {message.keywords.length > 0 && <KeywordChips projectId={projectId} keywords={message.keywords} />}
      {message.changes.length > 0 && <Changes projectId={projectId} messageId={message.id} changes={message.changes} />}
    </div>
  );
}

function KeywordChips({ projectId, keywords }: { projectId: string; keywords: string[] }) {
  const track = useDispatchAction();
  const [added, setAdded] = useState<string[]>([]);
  return (
    <ul className="assistantChips" aria-label="Suggested keywords">
      {[...new Set(keywords)].map((k) => {
        const done = added.includes(k);
        return (
          <li key={k} className="chip">
            <span>{k}</span>
            <button
              type="button"
              className="chipButton"
              aria-label={done ? `${k} added` : `Track ${k}`}
              disabled={done}
              onClick={() =>
                track.mutate(
                  { type: "keyword.add", projectId, label: k, localize: true, section: "idea" },
                  { onSuccess: () => setAdded((list) => [...list, k]) },
                )
              }
            >
              {done ? <Check size={12} /> : <Plus size={12} />}
            </button>
          </li>
        );
      })}
    </ul>
  );
}

function Changes({ projectId, messageId, changes }: { projectId: string; messageId: string; changes: AssistantChange[] }) {
  const send = useDispatchAction();
  const proposed = changes.filter((c) => c.status === "proposed");
  const [ticked, setTicked] = useState<Set<string>>(() => new Set(proposed.filter((c) => !isDestructive(c.label)).map((c) => c.id)));
  const selected = proposed.filter((c) => ticked.has(c.id)).map((c) => c.id);
  const destructive = proposed.filter((c) => isDestructive(c.label)).length;
  const busy = send.isPending;
  const toggle = (id: string) =>
    setTicked((set) => {
      const next = new Set(set);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  return (
    <div className="assistantChanges" role="group" aria-label="Proposed changes">
      <ul>
        {changes.map((c) => {
          const tag = statusTags[c.status];
          return (
            <li key={c.id} data-status={c.status} className="changeRow">
              {c.status === "proposed" ? (
                <input type="checkbox" aria-label={`Select: ${c.label}`} checked={ticked.has(c.id)} disabled={busy} onChange={() => toggle(c.id)} />
              ) : (
                <span className="changeSpacer" />
              )}
              {isDestructive(c.label) && <AlertTriangle size={14} className="changeWarn" aria-label="Removes data" role="img" />}
              <span className="changeLabel">
                {c.label}
                {c.status === "failed" && c.reason ? <span className="changeReason">{asSentence(c.reason)}</span> : null}
              </span>
              <span className={`tag ${tag.tone}`}>{tag.text}</span>
            </li>
          );
        })}
      </ul>
      {proposed.length > 0 && (
        <>
          {destructive > 0 && (
            <p className="muted small">
              {destructive === 1 ? "1 change hides or removes data." : `${destructive} changes hide or remove data.`} Tick to include.
            </p>
          )}
          <div className="changeActions">
            <Button
              variant="primary"
              size="sm"
              disabled={busy || selected.length === 0}
              onClick={() => send.mutate({ type: "assistant.apply", projectId, messageId, actionIds: selected })}
            >
              {`Apply selected${selected.length > 0 ? ` (${selected.length})` : ""}`}
            </Button>
            <Button size="sm" disabled={busy} aria-label={`Apply all ${proposed.length} changes`} onClick={() => send.mutate({ type: "assistant.apply", projectId, messageId })}>
              Apply all
            </Button>
            <Button variant="ghost" size="sm" disabled={busy} aria-label="Dismiss remaining changes" onClick={() => send.mutate({ type: "assistant.dismiss", projectId, messageId })}>
              Dismiss
            </Button>
          </div>
        </>
      )}
    </div>
  );
}

function Composer({ projectId, scope, ai, busyTurn }: { projectId: string; scope: AssistantScope; ai: string | null; busyTurn: boolean }) {
  const draft = uiStore((ui) => ui.assistantDraft);
  const [text, setText] = useState(() => draft);
  const [highlight, setHighlight] = useState(0);
  const [dismissed, setDismissed] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  const ask = useDispatchAction();
  const busy = ask.isPending || busyTurn;
  const suggestions = useMemo(() => (dismissed ? [] : suggestionsFor(text, scope)), [dismissed, text, scope]);
  const shown = Math.min(highlight, Math.max(suggestions.length - 1, 0));

  useEffect(() => {
    field.current?.focus();
  }, []);
  useEffect(() => {
    if (draft !== "") {
      setText(draft);
      setDismissed(false);
      uiStore.setState({ assistantDraft: "" });
      field.current?.focus();
    }
  }, [draft]);

  const send = () => {
    const message = text.trim();
    if (message === "" || busy) return;
    ask.mutate(
      { type: "assistant.ask", projectId, text: message, scope, ...(ai ? { ai: ai as AiProviderStatus["id"] } : {}) },
      { onSuccess: () => setText("") },
    );
  };
  const complete = (name: string) => {
    setText(`/${name} `);
    setHighlight(0);
    field.current?.focus();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (suggestions.length > 0) {
      if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        e.preventDefault();
        const step = e.key === "ArrowDown" ? 1 : -1;
        setHighlight((shown + step + suggestions.length) % suggestions.length);
        return;
      }
      const chosen = suggestions[shown];
      if (e.key === "Tab" || (e.key === "Enter" && !e.shiftKey && text.trim() !== `/${chosen.name}`)) {
        e.preventDefault();
        complete(chosen.name);
        return;
      }
      if (e.key === "Escape") {
        e.preventDefault();
        setDismissed(true);
        return;
      }
    }
    if (e.key === "Enter" && !e.shiftKey) {
      e.preventDefault();
      send();
    }
  };

  return (
    <div className="assistantComposer">
      {suggestions.length > 0 && (
        <ul id="assistant-commands" role="listbox" aria-label="Commands" className="assistantCommands">
          {suggestions.map((c, i) => (
            <li
              key={c.name}
              id={`cmd-${c.name}`}
              role="option"
              aria-selected={i === shown}
              onMouseDown={(e) => {
                e.preventDefault();
                complete(c.name);
              }}
            >
              <strong>{c.hint}</strong> <span className="muted">{c.description}</span>
            </li>
          ))}
        </ul>
      )}
      <textarea
        ref={field}
        rows={2}
        aria-label="Message the assistant"
        placeholder="Ask about your keywords, or type / for commands"
        value={text}
        aria-controls={suggestions.length > 0 ? "assistant-commands" : undefined}
        data-own-escape={suggestions.length > 0 ? "" : undefined}
        aria-activedescendant={suggestions.length > 0 ? `cmd-${suggestions[shown].name}` : undefined}
        onChange={(e) => {
          setText(e.target.value);
          setDismissed(false);
        }}
        onKeyDown={onKeyDown}
      />
      <div className="assistantFoot">
        <span className="muted small">Enter to send · Shift+Enter for a new line</span>
        <Button variant="primary" size="sm" disabled={text.trim() === ""} loading={busy} onClick={send}>
          Send
        </Button>
      </div>
    </div>
  );
}
