import type { Job } from "../../api/types";

// A running manual check of project p1, for tests; `over` changes fields.
export const testJob = (over: Partial<Job> = {}): Job => ({
  id: "j1",
  kind: "check",
  projectId: "p1",
  label: "Rank check · Tidepool",
  status: "running",
  done: 0,
  total: 40,
  etaSeconds: null,
  startedAt: null,
  finishedAt: null,
  error: null,
  manual: true,
  message: null,
  pausedUntil: null,
  ...over,
});
