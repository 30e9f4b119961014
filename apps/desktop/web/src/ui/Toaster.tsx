import { ErrorDetails } from "./ErrorDetails";
import { toastStore } from "./toast";

export function Toaster() {
  const toasts = toastStore((list) => list.toasts);
  const remove = toastStore((list) => list.remove);
  return (
    <div className="toaster" aria-live="polite">
      {toasts.map((toast) => (
        <div
          key={toast.id}
          role={toast.tone === "error" ? "alert" : "status"}
          className={toast.tone === "error" ? "toast toastError" : "toast"}
        >
          <span className="toastText">
            {toast.text}
            {toast.detail ? <ErrorDetails detail={toast.detail} /> : null}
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
      ))}
    </div>
  );
}
