import { useEffect, useRef, type RefObject } from "react";

const FOCUSABLE = [
  "button:not([disabled])",
  "[href]",
  "input:not([disabled])",
  "select",
  "textarea",
  '[tabindex]:not([tabindex="-1"])',
].join(",");

export function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)];
}

// Fields that take typed text; check boxes, radios and file inputs do not.
const TYPING = [
  'input:not([disabled]):not([type="checkbox"]):not([type="radio"]):not([type="file"]):not([type="hidden"])',
  "textarea:not([disabled])",
].join(",");

// Where the focus goes when `root` opens: where it already is inside (a
// field that focused itself), a marked element, the first text field, or
// else the box itself, so that a key press cannot hit a button (a space
// on a Close button would close what just opened).
export function initialFocus(root: HTMLElement): HTMLElement {
  const focused = document.activeElement;
  if (focused instanceof HTMLElement && focused !== root && root.contains(focused)) return focused;
  return root.querySelector<HTMLElement>("[data-autofocus]") ?? root.querySelector<HTMLElement>(TYPING) ?? root;
}

// Open traps, innermost last: only the innermost answers Escape and Tab.
const open: RefObject<HTMLElement | null>[] = [];

// While `active`: focus moves inside (see initialFocus; the root needs a
// tabIndex of -1), Escape anywhere closes, Tab cycles; on close the focus
// returns to where it was. An element marked data-own-escape keeps its
// Escape presses.
export function useFocusTrap(ref: RefObject<HTMLElement | null>, active: boolean, onClose: () => void) {
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    if (!active) return;
    const before = document.activeElement as HTMLElement | null;
    open.push(ref);
    const root = ref.current;
    if (root) initialFocus(root).focus();
    const onKey = (event: KeyboardEvent) => {
      if (open[open.length - 1] !== ref || !ref.current) return;
      if (event.key === "Escape") {
        // A control that uses Escape itself (a list it shows) says so.
        if (event.target instanceof HTMLElement && event.target.closest("[data-own-escape]")) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        close.current();
        return;
      }
      if (event.key !== "Tab") return;
      const items = focusables(ref.current);
      if (items.length === 0) return;
      const first = items[0];
      const last = items[items.length - 1];
      // From the box itself, Tab enters it at either end.
      const onBox = document.activeElement === ref.current;
      if (!event.shiftKey && (onBox || document.activeElement === last)) {
        event.preventDefault();
        first.focus();
      } else if (event.shiftKey && (onBox || document.activeElement === first)) {
        event.preventDefault();
        last.focus();
      }
    };
    document.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      open.splice(open.indexOf(ref), 1);
      before?.focus?.();
    };
  }, [active, ref]);
}
