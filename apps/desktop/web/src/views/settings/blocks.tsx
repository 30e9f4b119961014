import { useQuery } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Action, Settings } from "../../api/types";
import { reads } from "../../cache/reads";
import { numberToSave } from "./settingsTabs";

export type SettingsPatch = Extract<Action, { type: "settings.save" }>["settings"];

// The stored settings and a save that sends only the changed fields; a
// refused value shows the dispatcher's toast and the controls keep showing
// the stored value.
export function useSettings(): { settings: Settings | undefined; save: (patch: SettingsPatch) => void } {
  const settings = useQuery(reads.snapshot()).data?.settings;
  const send = useDispatchAction();
  return { settings, save: (patch) => send.mutate({ type: "settings.save", settings: patch }) };
}

export function SettingsSection({ title, description, children }: { title: string; description?: ReactNode; children: ReactNode }) {
  return (
    <section className="settingsSection" aria-label={title}>
      <h3>{title}</h3>
      {description ? <p className="muted settingsLead">{description}</p> : null}
      <div className="settingsRows">{children}</div>
    </section>
  );
}

export function SettingsRow({ label, help, children }: { label: string; help?: ReactNode; children: ReactNode }) {
  return (
    <div className="settingsRow">
      <div className="settingsRowText">
        <strong>{label}</strong>
        {help ? <p className="muted">{help}</p> : null}
      </div>
      <div className="settingsControl">{children}</div>
    </div>
  );
}

type NumberProps = { label: string; value: number; min: number; max: number; onSave: (value: number) => void };

// Saves every edit that reads as a number; while the user types, the field
// keeps their text, and it shows the stored value again once left.
export function NumberControl({ label, value, min, max, onSave }: NumberProps) {
  const [text, setText] = useState<string | null>(null);
  return (
    <input
      className="input compact settingsNumber"
      type="number"
      inputMode="numeric"
      aria-label={label}
      min={min}
      max={max}
      value={text ?? String(value)}
      onChange={(e) => {
        setText(e.target.value);
        const saved = numberToSave(e.target.value, min, max);
        if (saved !== null) onSave(saved);
      }}
      onBlur={() => setText(null)}
    />
  );
}
