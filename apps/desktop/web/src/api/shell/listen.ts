import { bridge, type ShellBridge, type Unlisten } from "./bridge";

// Subscribes to one engine event forwarded by the shell.
export function shellListen(
  event: string,
  handler: Parameters<ShellBridge["listen"]>[1],
): Promise<Unlisten> {
  return bridge().listen(event, handler);
}
