// What the program injects into the web view before the page's code runs
// (apps/desktop/webview/page_api.js); its presence tells the page that it
// runs inside the program. Its `listen` hands the handler an envelope; the
// page passes on the payload.

export type Unlisten = () => void;

export interface ShellBridge {
  invoke(command: string, args: object): Promise<unknown>;
  listen(event: string, handler: (event: { event: string; payload: unknown }) => void): Promise<Unlisten>;
}

const SHELL_BRIDGE_KEY = "__VANTORIUM__";

declare global {
  interface Window {
    __VANTORIUM__?: ShellBridge;
    __vantoriumCalls?: string[];
  }
}

export function insideShell(): boolean {
  return typeof window !== "undefined" && window[SHELL_BRIDGE_KEY] !== undefined;
}

export function bridge(): ShellBridge {
  const found = window.__VANTORIUM__;
  if (!found) throw new Error("The desktop shell's bridge is missing.");
  return found;
}
