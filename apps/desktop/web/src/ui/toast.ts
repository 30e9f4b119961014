import { create } from "zustand";

export type ToastTone = "info" | "success" | "error";
export type ToastAction = { label: string; run: () => void };
// `detail`: words for support, shown behind a "Details" disclosure.
export type Toast = { id: number; tone: ToastTone; text: string; action?: ToastAction; detail?: string };

type ToastList = { toasts: Toast[]; remove: (id: number) => void };

const SHOWN = 4;
export const toastLifetimeMs = (toast: Toast) => (toast.tone === "error" || toast.action ? 7000 : 4000);

export const toastStore = create<ToastList>()((set) => ({
  toasts: [],
  remove: (id) => set((list) => ({ toasts: list.toasts.filter((t) => t.id !== id) })),
}));

let nextId = 0;

// A toast that says what one already shown says takes its place: two jobs
// failing the same way show one message, with the newer one's action.
function add(tone: ToastTone, text: string, action?: ToastAction, detail?: string): void {
  const toast: Toast = { id: ++nextId, tone, text, ...(action ? { action } : {}), ...(detail ? { detail } : {}) };
  toastStore.setState((list) => {
    const others = list.toasts.filter((shown) => shown.tone !== tone || shown.text !== text);
    return { toasts: [...others.slice(-(SHOWN - 1)), toast] };
  });
  setTimeout(() => toastStore.getState().remove(toast.id), toastLifetimeMs(toast));
}

export const toast = {
  info: (text: string, action?: ToastAction) => add("info", text, action),
  success: (text: string, action?: ToastAction) => add("success", text, action),
  error: (text: string, action?: ToastAction, detail?: string) => add("error", text, action, detail),
};
