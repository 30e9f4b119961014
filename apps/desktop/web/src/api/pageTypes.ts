// Records of the page commands that the shell answers itself (not in the
// engine's command map) and of the demo-only team sync.
import type { AiProviderId, Store } from "./types";

export type AppInfo = {
  version: string;
  dataDir: string;
  serverUrl: string;
  mcpBinary: string;
  platform: string;
};

export type PickedFile = { path: string; fileName: string; content: string };

export type AscKeyFile = { path: string; fileName: string; keyId: string; folder: string };

export type AscKeyText = { fileName: string; keyId: string; text: string };

export type AiSetupStepId = "install" | "sign_in" | "finish";

const terminalSteps: readonly string[] = ["install", "sign_in", "finish"] satisfies AiSetupStepId[];

// The set-up steps whose command the shell can run in a terminal.
export const isTerminalStep = (id: unknown): id is AiSetupStepId => typeof id === "string" && terminalSteps.includes(id);

export type AiSetupArgs = { provider: AiProviderId; step: AiSetupStepId };

export type SyncRole = "owner" | "editor" | "viewer";

export type SyncMember = { email: string; role: SyncRole; pending: boolean };

export type SyncStatus = {
  state: "off" | "syncing" | "error" | "synced";
  workspace: string | null;
  members: SyncMember[];
  lastSyncedAt: string | null;
  error: string | null;
};

export const stores: readonly Store[] = ["apple", "google"];
