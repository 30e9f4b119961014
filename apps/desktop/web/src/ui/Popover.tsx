import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { initialFocus } from "./focusTrap";
import { popoverPosition, UNMEASURED_HEIGHT, type Placement } from "./popoverPosition";

const OFF_SCREEN = { top: -10000, left: -10000 };

// What can move an anchor without the popover drawing again: a scroll of any
// box, the window's size, and any change to the page around it (a refresh,
// a line that comes or goes above it).
const CHANGES: MutationObserverInit = { subtree: true, childList: true, attributes: true, characterData: true };

export function Popover({
  anchor,
  open,
  onClose,
  onAnchorGone,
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
  // The anchor left the page; by default the popover closes with it.
  onAnchorGone?: () => void;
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
  const gone = useRef(onAnchorGone);
  gone.current = onAnchorGone;

  // Beside the anchor where it is now; a detached anchor has no place.
  const follow = useRef(() => {});
  follow.current = () => {
    if (!open || !anchor) return setPlace(OFF_SCREEN);
    if (!anchor.isConnected) return;
    const height = box.current?.offsetHeight || UNMEASURED_HEIGHT;
    const view = { width: window.innerWidth, height: window.innerHeight };
    const next = popoverPosition(anchor.getBoundingClientRect(), placement, width, height, view);
    setPlace((now) => (now.top === next.top && now.left === next.left ? now : next));
  };

  useLayoutEffect(() => follow.current(), [open, anchor, placement, width, children]);

  // While open it stays beside its anchor, measured at most once a frame.
  useEffect(() => {
    if (!open || !anchor) return;
    let frame = 0;
    const measure = () => {
      frame = 0;
      if (anchor.isConnected) return follow.current();
      (gone.current ?? close.current)();
    };
    const soon = () => {
      frame ||= requestAnimationFrame(measure);
    };
    const changes = new MutationObserver(soon);
    changes.observe(document.body, CHANGES);
    const sizes = new ResizeObserver(soon);
    sizes.observe(anchor);
    if (box.current) sizes.observe(box.current);
    document.addEventListener("scroll", soon, { capture: true, passive: true });
    window.addEventListener("resize", soon);
    return () => {
      cancelAnimationFrame(frame);
      changes.disconnect();
      sizes.disconnect();
      document.removeEventListener("scroll", soon, { capture: true });
      window.removeEventListener("resize", soon);
    };
  }, [open, anchor]);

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
