import { useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useFocusTrap } from "./focusTrap";

// A panel on the right edge of the window, without an overlay.
export function Drawer({
  open,
  onClose,
  label,
  children,
}: {
  open: boolean;
  onClose: () => void;
  label: string;
  children?: ReactNode;
}) {
  if (!open) return null;
  return createPortal(
    <DrawerPanel onClose={onClose} label={label}>
      {children}
    </DrawerPanel>,
    document.body,
  );
}

function DrawerPanel({ onClose, label, children }: { onClose: () => void; label: string; children?: ReactNode }) {
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(panel, true, onClose);
  return (
    <div ref={panel} role="dialog" aria-label={label} tabIndex={-1} className="drawer">
      {children}
    </div>
  );
}
