import type { LucideIcon } from "lucide-react";
import { shortcutText } from "./views";
import { badgeText } from "./badges";

// One sidebar entry: icon, label and, on the right, a badge or the shortcut.
export function NavButton({
  icon: Icon,
  label,
  shortcut,
  badge = 0,
  current = false,
  onClick,
}: {
  icon: LucideIcon;
  label: string;
  shortcut?: string | null;
  badge?: number;
  current?: boolean;
  onClick: () => void;
}) {
  const count = badgeText(badge);
  const keys = shortcut ? shortcutText(shortcut) : null;
  return (
    <button
      type="button"
      className="navBtn"
      aria-current={current ? "page" : undefined}
      title={keys ? `${label} (${keys})` : label}
      onClick={onClick}
    >
      <Icon className="navIcon" size={16} aria-hidden="true" />
      <span className="navLabel truncate">{label}</span>
      {count ? (
        <span className="badge">{count}</span>
      ) : keys ? (
        <span className="navKeys" aria-hidden="true">
          {keys}
        </span>
      ) : null}
    </button>
  );
}
