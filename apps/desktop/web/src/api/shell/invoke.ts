import type { ShellBridge } from "../backend";

function bridge(): ShellBridge {
  const found = window.__VANTORIUM__;
  if (!found) throw new Error("The desktop shell's bridge is missing.");
  return found;
}

// Calls one page command of the shell with its argument object unchanged.
export function shellInvoke(command: string, args: object): Promise<unknown> {
  return bridge().invoke(command, args);
}

export { bridge };
