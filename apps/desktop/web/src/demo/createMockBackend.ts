import pageCommands from "@generated/page-commands.json";
import type { Action } from "../api/types";
import { assistantActions } from "./actions/assistant";
import { creativeActions } from "./actions/creative";
import { importActions } from "./actions/imports";
import { integrationActions } from "./actions/integrations";
import { keywordActions } from "./actions/keywords";
import { folderActions, projectActions } from "./actions/projects";
import { exportActions, settingsActions } from "./actions/settings";
import { studioActions } from "./studio/actions";
import type { ActionFamily } from "./actions/types";
import { commands } from "./commands";
import { syncOff, type Ctx, type Memory } from "./context";
import { fail, toApiError } from "./errors";
import { JobSimulator } from "./jobs";
import { readSavedSettings, writeSettings } from "./persist";
import { makeReady } from "./ready";
import { sampleState } from "./sample/sampleState";
import { SAMPLE_FILE } from "./sim/imports";
import type { DemoState } from "./state";

export type MockOptions = { latencyMs?: number; tickMs?: number; ready?: boolean; persist?: boolean; offline?: boolean };

type Handler = (payload: unknown) => void;

// Tried in this order until one takes the action.
const families: ActionFamily[] = [
  projectActions,
  folderActions,
  keywordActions,
  importActions,
  integrationActions,
  settingsActions,
  exportActions,
  studioActions,
  assistantActions,
  creativeActions,
];

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// As the program answers: a page command still to come is unsupported, any
// other name unknown.
function notAnswered(command: string): never {
  if (pageCommands.includes(command)) fail("unsupported", `The demo backend doesn't answer ${command} yet.`);
  fail("unknown_command", `Command ${command} not found`);
}

// A backend that answers the page's commands from sample data in memory.
export function createMockBackend({ latencyMs = 80, tickMs = 260, ready = false, persist = true, offline = false }: MockOptions = {}) {
  let state: DemoState = sampleState(Date.now());
  if (ready) state = makeReady(state);
  else if (persist) state = { ...state, settings: readSavedSettings(state.settings) };

  const handlers = new Map<string, Set<Handler>>();
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const jobs = new JobSimulator(tickMs);
  const memory: Memory = { offline, lookup: new Map(), sync: syncOff(), imports: new Map([[SAMPLE_FILE.name, SAMPLE_FILE.content]]) };

  const ctx: Ctx = {
    get: () => state,
    set: (change) => {
      state = change(state);
      if (persist) writeSettings(state.settings);
    },
    emit: (event, payload) => {
      for (const handler of handlers.get(event) ?? []) handler(structuredClone(payload));
    },
    changed: (projectIds = null) => ctx.emit("state://changed", { projectIds }),
    later: (ms, step) => {
      const timer = setTimeout(() => {
        timers.delete(timer);
        step();
      }, ms);
      timers.add(timer);
    },
    dispatch: (action) => runAction(action),
    startJob: (spec) => jobs.start(ctx, spec),
    memory,
  };

  function runAction(action: Action): void {
    if (action.type === "job.stop") jobs.stop(ctx, action.jobId);
    else if (!families.some((take) => take(ctx, action))) {
      fail("unsupported", `The demo backend doesn't handle ${action.type} yet.`);
    }
    const projectId = (action as { projectId?: unknown }).projectId;
    ctx.changed(typeof projectId === "string" && projectId ? [projectId] : null);
  }

  async function invoke(command: string, args: object = {}): Promise<unknown> {
    if (latencyMs > 0) await wait(latencyMs);
    try {
      if (command === "dispatch") {
        runAction((args as { action: Action }).action);
        return null;
      }
      const run = commands[command] ?? notAnswered(command);
      return structuredClone(run(ctx, args as Record<string, unknown>));
    } catch (failure) {
      throw toApiError(failure);
    }
  }

  return {
    invoke,
    listen(event: string, handler: Handler): () => void {
      const set = handlers.get(event) ?? new Set<Handler>();
      set.add(handler);
      handlers.set(event, set);
      return () => set.delete(handler);
    },
    dispose(): void {
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      jobs.dispose();
    },
    peek: () => state,
  };
}
