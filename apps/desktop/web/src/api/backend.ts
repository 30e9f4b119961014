// The one object through which the page reaches the engine: the desktop
// shell's bridge inside the window, the demo backend in a plain browser.
// Chosen and created once per page load, on first use.

import { insideShell, type Unlisten } from "./shell/bridge";

export { insideShell, type Unlisten };

export interface Backend {
  invoke(command: string, args: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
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
