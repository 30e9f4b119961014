import { useRef, type FocusEvent } from "react";
import { ErrorDetails } from "./ErrorDetails";
import { holdToast, releaseToast, toastStore, type Toast } from "./toast";

export function Toaster() {
  const toasts = toastStore((list) => list.toasts);
  return (
    <div className="toaster" aria-live="polite">
      {toasts.map((toast) => (
        <ToastItem key={toast.id} toast={toast} />
      ))}
    </div>
  );
}

type HoldReason = "details" | "pointer" | "focus";

// An error toast stays while the user reads it: its details open, the
// pointer on it or the focus in it. The reasons change in the events
// themselves, so the toast is held before any later timer can fire.
function useHold(toast: Toast): (reason: HoldReason, on: boolean) => void {
  const reasons = useRef(new Set<HoldReason>());
  return (reason, on) => {
    if (toast.tone !== "error") return;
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
  return (
    <div
      role={toast.tone === "error" ? "alert" : "status"}
      className={toast.tone === "error" ? "toast toastError" : "toast"}
      onPointerEnter={() => hold("pointer", true)}
      onPointerLeave={() => hold("pointer", false)}
      onFocus={() => hold("focus", true)}
      onBlur={blur}
    >
      <span className="toastText">
        {toast.text}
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
    </div>
  );
}
