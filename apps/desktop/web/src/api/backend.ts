// The one object through which the page reaches the engine: the desktop
// shell's bridge inside the window, the demo backend in a plain browser.
// Chosen and created once per page load, on first use.

export type Unlisten = () => void;

export interface Backend {
  invoke(command: string, args: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
}

// What the program injects into the web view before the page's code runs
// (apps/desktop/webview/page_api.js); its presence tells the page that it
// runs inside the program. Its `listen` hands the handler an envelope; the
// page passes on the payload.
export interface ShellBridge {
  invoke(command: string, args: object): Promise<unknown>;
  listen(event: string, handler: (event: { event: string; payload: unknown }) => void): Promise<Unlisten>;
}

export const SHELL_BRIDGE_KEY = "__VANTORIUM__";

declare global {
  interface Window {
    __VANTORIUM__?: ShellBridge;
    __vantoriumCalls?: string[];
  }
}

export function insideShell(): boolean {
  return typeof window !== "undefined" && window[SHELL_BRIDGE_KEY] !== undefined;
}

// One entry of the call log: the action's type for dispatch, else the name.
export function callLogEntry(command: string, args: object): string {
  if (command === "dispatch") {
    const action = (args as { action?: { type?: unknown } }).action;
    if (action && typeof action.type === "string") return `dispatch:${action.type}`;
  }
  return command;
}

function logCall(command: string, args: object): void {
  const log = (window.__vantoriumCalls ??= []);
  log.push(callLogEntry(command, args));
}

async function shellBackend(): Promise<Backend> {
  const [{ shellInvoke }, { shellListen }] = await Promise.all([
    import("./shell/invoke"),
    import("./shell/listen"),
  ]);
  return {
    invoke: (command, args) => shellInvoke(command, args),
    listen: (event, handler) => shellListen(event, (envelope) => handler(envelope.payload)),
  };
}

async function demoBackend(): Promise<Backend> {
  const { createMockBackend } = await import("../demo/createMockBackend");
  const query = new URLSearchParams(window.location.search);
  // "offline": the demo as on a computer without internet.
  const demo = createMockBackend({ ready: query.get("demo") === "ready", offline: query.has("offline") });
  return {
    invoke: (command, args) => {
      logCall(command, args);
      return demo.invoke(command, args);
    },
    listen: (event, handler) => Promise.resolve(demo.listen(event, handler)),
  };
}

let pending: Promise<Backend> | null = null;

// The backend of this page load; a failed creation stays failed.
export function backend(): Promise<Backend> {
  pending ??= insideShell() ? shellBackend() : demoBackend();
  return pending;
}
