import { create } from "zustand";

export type ToastTone = "info" | "success" | "error";
export type ToastAction = { label: string; run: () => void };
// `detail`: words for support, shown behind a "Details" disclosure; `path`:
// a file the toast names in full, offered for copying; `sticky`: the toast
// stays until the user closes it or takes its action; `key`: a toast of the
// same key takes this one's place (one toast for a burst of one kind).
export type Toast = {
  id: number;
  tone: ToastTone;
  text: string;
  action?: ToastAction;
  detail?: string;
  path?: string;
  sticky?: boolean;
  key?: string;
};
export type ToastExtras = Pick<Toast, "action" | "detail" | "path" | "sticky" | "key">;

// `cause`: the control the newest toast answers, which no toast may cover.
type ToastList = { toasts: Toast[]; cause: Element | null; remove: (id: number) => void };

const SHOWN = 4;
export const toastLifetimeMs = (toast: Toast) => (toast.tone === "error" || toast.action ? 7000 : 4000);

// The running timer of each toast shown; a held or sticky toast has none.
const timers = new Map<number, ReturnType<typeof setTimeout>>();
const held = new Set<number>();

function forget(id: number): void {
  clearTimeout(timers.get(id));
  timers.delete(id);
  held.delete(id);
}

export const toastStore = create<ToastList>()((set) => ({
  toasts: [],
  cause: null,
  remove: (id) => {
    forget(id);
    set((list) => ({ toasts: list.toasts.filter((t) => t.id !== id) }));
  },
}));

function startTimer(toast: Toast): void {
  if (toast.sticky) return;
  timers.set(toast.id, setTimeout(() => toastStore.getState().remove(toast.id), toastLifetimeMs(toast)));
}

// The control the user just worked: the focused one, else the last one
// pressed (a click does not focus a button everywhere). A focused container
// is no control: WebKit leaves a clicked button unfocused and the focus on
// the nearest focusable box around it, the whole main area or a dialog.
let lastPressed: Element | null = null;
if (typeof document !== "undefined") {
  document.addEventListener("pointerdown", (event) => (lastPressed = event.target instanceof Element ? event.target : null), true);
}
const CONTROL = "button, a[href], input, select, textarea, summary, [role='button'], [role='tab'], [role='gridcell']";
const outsideToasts = (element: Element | null | undefined): Element | null =>
  element?.isConnected && !element.closest(".toaster") ? element : null;
function currentCause(): Element | null {
  if (typeof document === "undefined") return null;
  const focused = document.activeElement;
  const held = focused && focused !== document.body && focused.getAttribute("tabindex") !== "-1" ? outsideToasts(focused) : null;
  return held ?? outsideToasts(lastPressed?.closest(CONTROL));
}

let nextId = 0;

// A toast that says what one already shown says, or has its key, takes its
// place: two jobs failing the same way show one message, with the newer
// one's action. The
// oldest toasts that leave by themselves make room first.
function add(tone: ToastTone, text: string, extras: ToastExtras = {}): void {
  const toast: Toast = { id: ++nextId, tone, text };
  for (const [key, value] of Object.entries(extras)) if (value !== undefined) Object.assign(toast, { [key]: value });
  const replaces = (t: Toast) => (t.tone === tone && t.text === text) || (toast.key !== undefined && t.key === toast.key);
  const shown = toastStore.getState().toasts.filter((t) => !replaces(t));
  while (shown.length >= SHOWN) {
    const fleeting = shown.findIndex((t) => !t.sticky);
    shown.splice(fleeting < 0 ? 0 : fleeting, 1);
  }
  for (const gone of toastStore.getState().toasts) if (!shown.includes(gone)) forget(gone.id);
  toastStore.setState({ toasts: [...shown, toast], cause: currentCause() });
  startTimer(toast);
}

export const toast = {
  info: (text: string, action?: ToastAction) => add("info", text, { action }),
  success: (text: string, action?: ToastAction) => add("success", text, { action }),
  error: (text: string, action?: ToastAction, detail?: string) => add("error", text, { action, detail }),
  show: (tone: ToastTone, text: string, extras: ToastExtras) => add(tone, text, extras),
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
