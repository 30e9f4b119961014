import { useId, type InputHTMLAttributes, type ReactNode, type SelectHTMLAttributes, type TextareaHTMLAttributes } from "react";
import type { ApiError } from "../api/errors";
import { FormError } from "./ErrorNote";

type FieldProps = {
  label: string;
  aside?: ReactNode;
  // The page's own words, or the engine's refusal of what was entered.
  error?: string | ApiError | null;
  hint?: ReactNode;
};

function FieldFrame({
  id,
  label,
  aside,
  error,
  hint,
  children,
}: FieldProps & { id: string; children: ReactNode }) {
  return (
    <div className="field">
      <div className="fieldHead">
        <label className="label" htmlFor={id}>
          {label}
        </label>
        {aside}
      </div>
      {children}
      {error ? (
        <FormError error={error} id={`${id}-note`} />
      ) : hint ? (
        <p className="hint" id={`${id}-note`}>
          {hint}
        </p>
      ) : null}
    </div>
  );
}

// The description and invalid mark that bind a field's note to its control.
function described(id: string, { error, hint }: FieldProps) {
  return {
    id,
    "aria-describedby": error || hint ? `${id}-note` : undefined,
    "aria-invalid": error ? true : undefined,
  };
}

export function TextInput(props: FieldProps & InputHTMLAttributes<HTMLInputElement>) {
  const { label, aside, error, hint, className, ...input } = props;
  const id = useId();
  return (
    <FieldFrame id={id} label={label} aside={aside} error={error} hint={hint}>
      <input {...input} {...described(id, props)} className={className ?? "input"} />
    </FieldFrame>
  );
}

export function TextArea(props: FieldProps & TextareaHTMLAttributes<HTMLTextAreaElement>) {
  const { label, aside, error, hint, className, ...area } = props;
  const id = useId();
  return (
    <FieldFrame id={id} label={label} aside={aside} error={error} hint={hint}>
      <textarea {...area} {...described(id, props)} className={className ?? "input"} />
    </FieldFrame>
  );
}

export function SelectField(props: FieldProps & SelectHTMLAttributes<HTMLSelectElement>) {
  const { label, aside, error, hint, className, children, ...select } = props;
  const id = useId();
  return (
    <FieldFrame id={id} label={label} aside={aside} error={error} hint={hint}>
      <select {...select} id={id} className={className ?? "input"}>
        {children}
      </select>
    </FieldFrame>
  );
}
