import type { ShellBridge, Unlisten } from "../backend";
import { bridge } from "./invoke";

// Subscribes to one engine event forwarded by the shell.
export function shellListen(
  event: string,
  handler: Parameters<ShellBridge["listen"]>[1],
): Promise<Unlisten> {
  return bridge().listen(event, handler);
}
