import { vi } from "vitest";
import type { Action, Job, Snapshot } from "../api/types";
import { createMockBackend, type MockOptions } from "./createMockBackend";

export type Demo = ReturnType<typeof start>;

// A demo backend without latency or persistence, with its events recorded.
export function start(options: MockOptions = {}) {
  const backend = createMockBackend({ latencyMs: 0, persist: false, tickMs: 100, ...options });
  const events: [string, unknown][] = [];
  for (const name of ["state://changed", "jobs://progress", "updates://changed", "alerts://rank"]) {
    backend.listen(name, (payload) => events.push([name, payload]));
  }
  return {
    backend,
    events,
    snapshot: () => backend.invoke("get_snapshot") as Promise<Snapshot>,
    run: (action: Action) => backend.invoke("dispatch", { action }),
    jobs: (): Job[] => backend.peek().jobs,
    tick: (n = 1) => vi.advanceTimersByTime(100 * n),
  };
}
