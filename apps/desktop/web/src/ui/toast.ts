import { create } from "zustand";

export type ToastTone = "info" | "success" | "error";
export type ToastAction = { label: string; run: () => void };
// `detail`: words for support, shown behind a "Details" disclosure.
export type Toast = { id: number; tone: ToastTone; text: string; action?: ToastAction; detail?: string };

type ToastList = { toasts: Toast[]; remove: (id: number) => void };

const SHOWN = 4;
export const toastLifetimeMs = (toast: Toast) => (toast.tone === "error" || toast.action ? 7000 : 4000);

// The running timer of each toast shown; a held toast has none.
const timers = new Map<number, ReturnType<typeof setTimeout>>();
const held = new Set<number>();

function forget(id: number): void {
  clearTimeout(timers.get(id));
  timers.delete(id);
  held.delete(id);
}

export const toastStore = create<ToastList>()((set) => ({
  toasts: [],
  remove: (id) => {
    forget(id);
    set((list) => ({ toasts: list.toasts.filter((t) => t.id !== id) }));
  },
}));

function startTimer(toast: Toast): void {
  timers.set(toast.id, setTimeout(() => toastStore.getState().remove(toast.id), toastLifetimeMs(toast)));
}

let nextId = 0;

// A toast that says what one already shown says takes its place: two jobs
// failing the same way show one message, with the newer one's action.
function add(tone: ToastTone, text: string, action?: ToastAction, detail?: string): void {
  const toast: Toast = { id: ++nextId, tone, text, ...(action ? { action } : {}), ...(detail ? { detail } : {}) };
  const shown = toastStore.getState().toasts;
  const kept = shown.filter((t) => t.tone !== tone || t.text !== text).slice(-(SHOWN - 1));
  for (const gone of shown) if (!kept.includes(gone)) forget(gone.id);
  toastStore.setState({ toasts: [...kept, toast] });
  startTimer(toast);
}

export const toast = {
  info: (text: string, action?: ToastAction) => add("info", text, action),
  success: (text: string, action?: ToastAction) => add("success", text, action),
  error: (text: string, action?: ToastAction, detail?: string) => add("error", text, action, detail),
};

// A toast the user is reading (its details open, the pointer on it, the
// focus in it) stays while so; once let go it gets its whole lifetime again.
export function holdToast(id: number): void {
  if (!timers.has(id)) return;
  forget(id);
  held.add(id);
}

export function releaseToast(id: number): void {
  const toast = toastStore.getState().toasts.find((t) => t.id === id);
  if (!held.delete(id) || !toast) return;
  startTimer(toast);
}
