import type { ReactNode } from "react";

export function EmptyState({
  icon,
  heading,
  text,
  actions,
}: {
  icon?: ReactNode;
  heading: string;
  text?: ReactNode;
  actions?: ReactNode;
}) {
  return (
    <div className="empty">
      {icon ? <span className="emptyIcon">{icon}</span> : null}
      <h2>{heading}</h2>
      {text ? <p className="muted">{text}</p> : null}
      {actions ? <div className="emptyActions">{actions}</div> : null}
    </div>
  );
}
