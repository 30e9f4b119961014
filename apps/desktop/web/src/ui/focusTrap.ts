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

// Open traps, innermost last: only the innermost answers Escape and Tab.
const open: RefObject<HTMLElement | null>[] = [];

// While `active`: focus moves inside (to [data-autofocus] or the first
// focusable element), Escape anywhere closes, Tab cycles; on close the
// focus returns to where it was.
export function useFocusTrap(ref: RefObject<HTMLElement | null>, active: boolean, onClose: () => void) {
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    if (!active) return;
    const before = document.activeElement as HTMLElement | null;
    open.push(ref);
    const root = ref.current;
    if (root) {
      const first = root.querySelector<HTMLElement>("[data-autofocus]") ?? focusables(root)[0];
      first?.focus();
    }
    const onKey = (event: KeyboardEvent) => {
      if (open[open.length - 1] !== ref || !ref.current) return;
      if (event.key === "Escape") {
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
      if (!event.shiftKey && document.activeElement === last) {
        event.preventDefault();
        first.focus();
      } else if (event.shiftKey && document.activeElement === first) {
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
