import type { CSSProperties, ReactNode } from "react";
import type { Verdict } from "../api/types";
import { verdictInfo } from "../format/labels";

export function Kbd({ children }: { children: ReactNode }) {
  return <kbd className="kbd">{children}</kbd>;
}

export function Panel({ children, className }: { children?: ReactNode; className?: string }) {
  return <div className={className ? `panel ${className}` : "panel"}>{children}</div>;
}

// A small label in one colour on that colour faintly mixed with transparency.
export function Tag({
  children,
  color,
  title,
}: {
  children: ReactNode;
  color?: string;
  title?: string;
}) {
  const style = color ? ({ "--tag-color": color } as CSSProperties) : undefined;
  return (
    <span className="tag" style={style} title={title}>
      {children}
    </span>
  );
}

export function VerdictTag({ verdict }: { verdict: Verdict }) {
  const info = verdictInfo[verdict];
  return (
    <Tag color={info.color} title={info.help}>
      <span className="tagDot" aria-hidden="true" />
      {info.label}
    </Tag>
  );
}
