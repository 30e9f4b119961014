import { bridge } from "./bridge";

// Calls one page command of the shell with its argument object unchanged.
export function shellInvoke(command: string, args: object): Promise<unknown> {
  return bridge().invoke(command, args);
}
