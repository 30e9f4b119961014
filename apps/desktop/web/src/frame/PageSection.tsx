import type { ReactNode } from "react";

// A labelled section around one view.
export function PageSection({ label, children }: { label: string; children: ReactNode }) {
  return (
    <section className="page" aria-label={label}>
      {children}
    </section>
  );
}

// A view's heading: title, optional muted subtitle and actions on the right.
export function PageHead({ title, subtitle, actions }: { title: string; subtitle?: ReactNode; actions?: ReactNode }) {
  return (
    <header className="pageHead">
      <div className="pageTitles">
        <h1>{title}</h1>
        {subtitle ? <p className="muted pageLead">{subtitle}</p> : null}
      </div>
      {actions ? <div className="pageActions">{actions}</div> : null}
    </header>
  );
}
