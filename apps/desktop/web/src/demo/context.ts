import type { Action, Job, JobKind } from "../api/types";
import type { DemoState } from "./state";

export type JobHooks = {
  onDone?: (ctx: Ctx) => void;
  onProgress?: (ctx: Ctx, done: number, total: number) => void;
  failWith?: string;
  // What a failed run leaves behind (its reason in a document, say).
  onFail?: (ctx: Ctx) => void;
};

export type JobSpec = JobHooks & {
  kind: JobKind;
  projectId: string | null;
  label: string;
  units: number;
  manual?: boolean;
};

// What action handlers, job hooks and delayed steps work with.
export type Ctx = {
  get: () => DemoState;
  set: (change: (state: DemoState) => DemoState) => void;
  emit: (event: string, payload: unknown) => void;
  changed: (projectIds?: string[] | null) => void;
  later: (ms: number, step: () => void) => void;
  dispatch: (action: Action) => void;
  startJob: (spec: JobSpec) => Job;
  memory: Memory;
};

// Kept beside the state, in memory only.
export type Memory = {
  // The demo as on a computer without internet: store requests fail.
  offline: boolean;
  lookup: Map<string, { name: string; developer: string | null; ratingCount: number; subtitle: string | null }>;
  sync: SyncRecord;
  // Previewed import files by base name, for a later import.file.
  imports: Map<string, string>;
  // Connected reports buckets and refresh times of store analytics.
  analytics: AnalyticsMemory;
};

// Connected reports buckets, and refresh times by project.
export type AnalyticsMemory = { buckets: Set<string>; refreshedAt: Map<string, number> };

export type SyncRecord = {
  state: "off" | "synced";
  workspace: string | null;
  members: { email: string; role: string; pending: boolean }[];
  lastSyncedAt: string | null;
  error: string | null;
};

export const syncOff = (): SyncRecord => ({ state: "off", workspace: null, members: [], lastSyncedAt: null, error: null });

export const nowIso = () => new Date().toISOString();
