import { X } from "lucide-react";
import { useLayoutEffect, useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import { copyText } from "./copyText";
import { ErrorDetails } from "./ErrorDetails";
import { holdToast, releaseToast, toastStore, type Toast } from "./toast";

// Whether two boxes share any pixel.
const overlaps = (a: DOMRect, b: DOMRect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// The stack sits at the bottom centre, unless there it would cover the
// control the newest toast answers (a Save button low in a form): then at
// the top, below the top bar.
function usePlacement(list: React.RefObject<HTMLElement>, toasts: readonly Toast[], cause: Element | null) {
  const [top, setTop] = useState(false);
  useLayoutEffect(() => {
    const place = () => {
      const stack = list.current;
      if (!stack || !cause?.isConnected || toasts.length === 0) return setTop(false);
      // Measured where the stack stands at the bottom, whatever it shows now.
      const height = stack.getBoundingClientRect().height;
      const width = stack.getBoundingClientRect().width;
      const left = (window.innerWidth - width) / 2;
      const bottom = new DOMRect(left, window.innerHeight - 16 - height, width, height);
      setTop(overlaps(bottom, cause.getBoundingClientRect()));
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [list, toasts, cause]);
  return top;
}

export function Toaster() {
  const toasts = toastStore((list) => list.toasts);
  const cause = toastStore((list) => list.cause);
  const list = useRef<HTMLDivElement>(null);
  const top = usePlacement(list, toasts, cause);
  return (
    <div ref={list} className={top ? "toaster toasterTop" : "toaster"} role="region" aria-label="Notifications" aria-live="polite">
      {toasts.map((toast) => (
        <ToastItem key={toast.id} toast={toast} />
      ))}
    </div>
  );
}

type HoldReason = "details" | "pointer" | "focus";

// A toast stays while the user reads it: its details open, the pointer on
// it or the focus in it. The reasons change in the events themselves, so
// the toast is held before any later timer can fire.
function useHold(toast: Toast): (reason: HoldReason, on: boolean) => void {
  const reasons = useRef(new Set<HoldReason>());
  return (reason, on) => {
    const held = reasons.current.size > 0;
    if (on) reasons.current.add(reason);
    else reasons.current.delete(reason);
    if (!held && reasons.current.size > 0) holdToast(toast.id);
    if (held && reasons.current.size === 0) releaseToast(toast.id);
  };
}

function ToastItem({ toast }: { toast: Toast }) {
  const remove = toastStore((list) => list.remove);
  const hold = useHold(toast);
  const blur = (event: FocusEvent) => {
    if (!event.currentTarget.contains(event.relatedTarget)) hold("focus", false);
  };
  const escape = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.stopPropagation();
    remove(toast.id);
  };
  return (
    <div
      role={toast.tone === "error" ? "alert" : "status"}
      className={toast.tone === "error" ? "toast toastError" : "toast"}
      onPointerEnter={() => hold("pointer", true)}
      onPointerLeave={() => hold("pointer", false)}
      onFocus={() => hold("focus", true)}
      onBlur={blur}
      onKeyDown={escape}
    >
      <span className="toastText">
        {toast.text}
        {toast.path ? <code className="toastPath">{toast.path}</code> : null}
        {toast.detail ? <ErrorDetails detail={toast.detail} onToggle={(open) => hold("details", open)} /> : null}
      </span>
      {toast.action ? (
        <button
          type="button"
          onClick={() => {
            toast.action?.run();
            remove(toast.id);
          }}
        >
          {toast.action.label}
        </button>
      ) : null}
      {toast.path ? <CopyPath path={toast.path} /> : null}
      <button type="button" className="toastClose" aria-label="Dismiss notification" title="Dismiss (Esc)" onClick={() => remove(toast.id)}>
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}

function CopyPath({ path }: { path: string }) {
  const [state, setState] = useState<"idle" | "copied" | "refused">("idle");
  const copy = () => copyText(path).then(() => setState("copied"), () => setState("refused"));
  return (
    <button type="button" onClick={() => void copy()}>
      {state === "copied" ? "Copied" : state === "refused" ? "Select the path to copy" : "Copy path"}
    </button>
  );
}
