import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { initialFocus } from "./focusTrap";
import { popoverPosition, UNMEASURED_HEIGHT, type Placement } from "./popoverPosition";

const OFF_SCREEN = { top: -10000, left: -10000 };

export function Popover({
  anchor,
  open,
  onClose,
  children,
  width = 320,
  label,
  placement = "below",
  closeOnOutside = true,
  focusOnOpen = true,
  returnFocus = true,
}: {
  anchor: HTMLElement | null;
  open: boolean;
  onClose: () => void;
  children?: ReactNode;
  width?: number;
  label: string;
  placement?: Placement;
  closeOnOutside?: boolean;
  focusOnOpen?: boolean;
  returnFocus?: boolean;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState(OFF_SCREEN);
  const close = useRef(onClose);
  close.current = onClose;

  useLayoutEffect(() => {
    if (!open || !anchor) return setPlace(OFF_SCREEN);
    const height = box.current?.offsetHeight || UNMEASURED_HEIGHT;
    const view = { width: window.innerWidth, height: window.innerHeight };
    setPlace(popoverPosition(anchor.getBoundingClientRect(), placement, width, height, view));
  }, [open, anchor, placement, width, children]);

  useEffect(() => {
    if (!open) return;
    const root = box.current;
    if (focusOnOpen && root) initialFocus(root).focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (!closeOnOutside || box.current?.contains(target) || anchor?.contains(target)) return;
      close.current();
    };
    document.addEventListener("keydown", onKey);
    document.addEventListener("mousedown", onPress);
    return () => {
      document.removeEventListener("keydown", onKey);
      document.removeEventListener("mousedown", onPress);
      const focused = document.activeElement;
      const lost = !focused || focused === document.body || !focused.isConnected || root?.contains(focused);
      if (returnFocus && anchor?.isConnected && lost) anchor.focus();
    };
  }, [open, anchor, closeOnOutside, focusOnOpen, returnFocus]);

  if (!open) return null;
  return createPortal(
    <div ref={box} role="dialog" aria-label={label} tabIndex={-1} className="popover" style={{ ...place, width }}>
      {children}
    </div>,
    document.body,
  );
}
