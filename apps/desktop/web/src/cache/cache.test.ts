import { MutationObserver, onlineManager, QueryClient, QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Job, RankAlertEvent, Snapshot } from "../api/types";
import { uiStore } from "../state/uiStore";
import { toastStore } from "../ui/toast";
import { alertStore } from "./alertStore";
import { patchJob, receiveRankAlert } from "./events";
import { makeQueryClient } from "./queryClient";
import { queryKeys } from "./queryKeys";
import { reads } from "./reads";
import { testJob } from "../views/jobs/testJob";

const job = (id: string, done = 0): Job => testJob({ id, done, label: `Job ${id}`, total: 4 });

const snapshot = (jobs: Job[]) => ({ projects: [], folders: [], jobs, settings: {} }) as unknown as Snapshot;

const alertEvent = (alertId: string): RankAlertEvent => ({
  projectId: "p1",
  keyword: "white noise",
  market: "us",
  from: 12,
  to: 7,
  alertId,
  projectName: "Tidepool",
  phrase: "white noise",
  kind: "entered_top10",
  title: "Tidepool · white noise",
  body: "Entered the top 10: #12 → #7 in US",
  osNotification: true,
  at: "2026-03-01T12:00:00Z",
});

let client: QueryClient;
beforeEach(() => {
  client = makeQueryClient();
  toastStore.setState({ toasts: [] });
  alertStore.setState({ byId: new Map() });
});

describe("job progress patches the cached snapshot", () => {
  test.each([
    ["a new job goes first", [job("a"), job("b")], job("c"), ["c", "a", "b"]],
    ["a known job is replaced in place", [job("a"), job("b")], job("b", 3), ["a", "b"]],
  ])("%s", (_name, jobs, event, order) => {
    client.setQueryData(queryKeys.snapshot(), snapshot(jobs));
    patchJob(client, event);
    const after = client.getQueryData<Snapshot>(queryKeys.snapshot())!;
    expect(after.jobs.map((j) => j.id)).toEqual(order);
    expect(after.jobs.find((j) => j.id === event.id)).toEqual(event);
  });

  test("a waiting or running job makes its project busy at once; its end waits for the next snapshot", () => {
    const projects = [
      { id: "p1", busy: false },
      { id: "p2", busy: false },
    ];
    client.setQueryData(queryKeys.snapshot(), { ...snapshot([]), projects });
    const busy = () => client.getQueryData<Snapshot>(queryKeys.snapshot())!.projects.map((p) => [p.id, p.busy]);
    patchJob(client, testJob({ id: "a", projectId: "p1", status: "queued" }));
    expect(busy()).toEqual([["p1", true], ["p2", false]]);
    patchJob(client, testJob({ id: "a", projectId: "p1", status: "done" }));
    expect(busy()).toEqual([["p1", true], ["p2", false]]);
  });

  test("without a cached snapshot nothing happens", () => {
    patchJob(client, job("a"));
    expect(client.getQueryData(queryKeys.snapshot())).toBeUndefined();
  });
});

describe("rank alert events", () => {
  test("add to the alert store, re-read only the alerts and offer View", () => {
    client.setQueryData(queryKeys.alerts(), []);
    client.setQueryData(queryKeys.snapshot(), snapshot([]));
    receiveRankAlert(client, alertEvent("al_1"));
    expect(alertStore.getState().byId.get("al_1")?.title).toBe("Tidepool · white noise");
    expect(client.getQueryState(queryKeys.alerts())?.isInvalidated).toBe(true);
    expect(client.getQueryState(queryKeys.snapshot())?.isInvalidated).toBe(false);
    const [shown] = toastStore.getState().toasts;
    expect(shown.text).toBe("Tidepool · white noise: Entered the top 10: #12 → #7 in US");
    shown.action?.run();
    expect(uiStore.getState().view).toBe("alerts");
  });

  test("one check's alerts share one toast per app, which opens the alerts view", () => {
    for (let i = 0; i < 19; i++) receiveRankAlert(client, alertEvent(`al_${i}`));
    receiveRankAlert(client, { ...alertEvent("other"), projectId: "p2", projectName: "Loom" });
    const shown = toastStore.getState().toasts;
    expect(shown.map((t) => t.text)).toEqual([
      "Tidepool: 19 rank alerts from the last check",
      "Tidepool · white noise: Entered the top 10: #12 → #7 in US",
    ]);
    shown[0].action?.run();
    expect(uiStore.getState().view).toBe("alerts");
    // Once that toast has gone, the next check's alerts count from one.
    toastStore.setState({ toasts: [] });
    receiveRankAlert(client, alertEvent("al_next"));
    expect(toastStore.getState().toasts.map((t) => t.text)).toEqual(["Tidepool · white noise: Entered the top 10: #12 → #7 in US"]);
  });

  test("the store keeps the newest 200 and a known id keeps its place", () => {
    for (let i = 0; i <= 200; i++) alertStore.getState().add(alertEvent(`al_${i}`));
    alertStore.getState().add({ ...alertEvent("al_5"), to: 3 });
    const ids = [...alertStore.getState().byId.keys()];
    expect(ids).toHaveLength(200);
    expect(ids[0]).toBe("al_1");
    expect(ids[4]).toBe("al_5");
    expect(alertStore.getState().byId.get("al_5")?.to).toBe(3);
  });
});

describe("the action mutation", () => {
  afterEach(() => vi.unstubAllGlobals());

  async function send(outcome: "ok" | "fail", silent: boolean) {
    vi.resetModules();
    vi.stubGlobal("window", {
      location: { search: "" },
      __VANTORIUM__: {
        invoke: async () => {
          if (outcome === "fail") throw { code: "ai_not_configured", message: "No AI provider is set up.", action: "setup_ai" };
          return null;
        },
        listen: async () => () => undefined,
      },
    });
    const { actionMutation } = await import("../api/dispatchAction");
    const toasts = (await import("../ui/toast")).toastStore;
    const fresh = makeQueryClient();
    fresh.setQueryData(queryKeys.snapshot(), snapshot([]));
    fresh.setQueryData(queryKeys.markets("apple"), []);
    const observer = new MutationObserver(fresh, actionMutation({ silent }));
    await observer.mutate({ type: "updates.check" }).catch(() => undefined);
    const stale = [queryKeys.snapshot(), queryKeys.markets("apple")].map((k) => fresh.getQueryState(k)?.isInvalidated);
    return { stale, toasts: toasts.getState().toasts, error: observer.getCurrentResult().error };
  }

  test.each([
    ["success", "ok", false, 0],
    ["failure", "fail", false, 1],
    ["silent failure", "fail", true, 0],
  ] as const)("%s marks every cached read stale; toasts unless silent", async (_name, outcome, silent, toastCount) => {
    const { stale, toasts, error } = await send(outcome, silent);
    expect(stale).toEqual([true, true]);
    expect(toasts).toHaveLength(toastCount);
    // The engine's sentence is shown, with the button to its fix.
    if (toastCount) {
      expect(toasts[0]).toMatchObject({ tone: "error", text: "No AI provider is set up.", action: { label: "Set up AI" } });
      expect(toasts[0].detail).toBeUndefined();
    }
    if (outcome === "fail") expect(error).toEqual({ code: "ai_not_configured", message: "No AI provider is set up.", action: "setup_ai" });
  });

  // Generous: the machine running the tests may be busy.
  const slow = { timeout: 10_000 };

  // The engine's keywords of project p1, which an import changes in part
  // before it fails without announcing the change; `board` answers each
  // read of the board, with what was written when the read was sent.
  async function importPartly(board: (written: string[]) => Promise<string[]>) {
    vi.resetModules();
    let written = ["focus timer"];
    vi.stubGlobal("window", {
      location: { search: "" },
      __VANTORIUM__: {
        invoke: async (command: string) => {
          if (command === "get_board") return board(written);
          if (command !== "dispatch") return null;
          written = [...written, "pomodoro", "deep work"];
          throw { code: "conflict", message: "database error: CHECK constraint failed: length(trim(label)) BETWEEN 1 AND 200" };
        },
        listen: async () => () => undefined,
      },
    });
    const { actionMutation } = await import("../api/dispatchAction");
    const fresh = (await import("./reads")).reads;
    const client = makeQueryClient();
    const view = new QueryObserver(client, fresh.board("p1"));
    const stop = view.subscribe(() => undefined);
    const shown = () => view.getCurrentResult().data as unknown as string[] | undefined;
    return {
      client,
      shown,
      send: () => new MutationObserver(client, actionMutation({ silent: true })).mutate({ type: "import.file", path: "/tmp/k.csv", format: "csv", projectId: "p1" }).catch(() => undefined),
      stop,
    };
  }

  test("a failed action that wrote part of its change: the view shows what was written", async () => {
    const reads = { count: 0 };
    const page = await importPartly(async (written) => {
      reads.count++;
      return written;
    });
    await vi.waitFor(() => expect(page.shown()).toEqual(["focus timer"]), slow);
    await page.send();
    await vi.waitFor(() => expect(page.shown()).toEqual(["focus timer", "pomodoro", "deep work"]), slow);
    expect(reads.count).toBe(2);
    page.stop();
  });

  // A read answers when the test says, with what was written when it was sent.
  async function slowReads() {
    const answers: (() => void)[] = [];
    const page = await importPartly((written) => new Promise((answer) => answers.push(() => answer(written))));
    return { page, answers };
  }

  test("a read on its way when the action was sent is sent again", async () => {
    const { page, answers } = await slowReads();
    await vi.waitFor(() => expect(answers).toHaveLength(1), slow);
    answers[0]();
    await vi.waitFor(() => expect(page.shown()).toEqual(["focus timer"]), slow);
    // Read again before the action wrote, and answered only after it ended.
    void page.client.invalidateQueries();
    await vi.waitFor(() => expect(answers).toHaveLength(2), slow);
    await page.send();
    await vi.waitFor(() => expect(answers).toHaveLength(3), slow);
    answers[1]();
    answers[2]();
    await vi.waitFor(() => expect(page.shown()).toEqual(["focus timer", "pomodoro", "deep work"]), slow);
    page.stop();
  });

  test("so is the first read of a view", async () => {
    const { page, answers } = await slowReads();
    await vi.waitFor(() => expect(answers).toHaveLength(1), slow);
    await page.send();
    await vi.waitFor(() => expect(answers).toHaveLength(2), slow);
    answers[0]();
    answers[1]();
    await vi.waitFor(() => expect(page.shown()).toEqual(["focus timer", "pomodoro", "deep work"]), slow);
    page.stop();
  });
});

describe("a change event", () => {
  afterEach(() => vi.unstubAllGlobals());

  // A page load in the shell with five reads on screen, each answered a
  // little later as the engine does; `change` is what changes: an action,
  // whose change the engine announces before it answers, or a job, which
  // only announces. Returns the commands fetched after it, with their
  // project.
  async function changeOf(projectIds: string[] | null, change: "action" | "job") {
    vi.resetModules();
    const fetched: string[] = [];
    let announce: ((envelope: { event: string; payload: unknown }) => void) | undefined;
    const later = () => new Promise((answer) => setTimeout(answer, 20));
    vi.stubGlobal("window", {
      location: { search: "" },
      __VANTORIUM__: {
        invoke: async (command: string, args: { projectId?: string }) => {
          if (command === "dispatch") announce?.({ event: "state://changed", payload: { projectIds } });
          else fetched.push(args.projectId ? `${command} ${args.projectId}` : command);
          if (command !== "dispatch") await later();
          return null;
        },
        listen: async (event: string, handler: typeof announce) => {
          if (event === "state://changed") announce = handler;
          return () => undefined;
        },
      },
    });
    const { actionMutation } = await import("../api/dispatchAction");
    const { subscribeEngineEvents } = await import("./events");
    const fresh = (await import("./reads")).reads;
    const client = makeQueryClient();
    const stop = subscribeEngineEvents(client);
    const observers = [
      new QueryObserver(client, fresh.snapshot()),
      new QueryObserver(client, fresh.alerts()),
      new QueryObserver(client, fresh.board("p1")),
      new QueryObserver(client, fresh.optimizer("p1")),
      new QueryObserver(client, fresh.board("p2")),
    ];
    const unsubscribe = observers.map((observer) => observer.subscribe(() => undefined));
    const settled = { timeout: 10_000 };
    await vi.waitFor(() => expect(announce && fetched.length === observers.length && client.isFetching() === 0).toBe(true), settled);
    fetched.length = 0;
    if (change === "action") await new MutationObserver(client, actionMutation()).mutate({ type: "check.run", projectId: "p1" });
    else announce?.({ event: "state://changed", payload: { projectIds } });
    await vi.waitFor(() => expect(client.isFetching()).toBe(0), settled);
    unsubscribe.forEach((end) => end());
    stop();
    return fetched.sort();
  }

  const every = ["get_board p1", "get_board p2", "get_optimizer p1", "get_snapshot", "list_alerts"];

  test.each([
    ["naming a project refetches it and the program's reads", ["p1"], ["get_board p1", "get_optimizer p1", "get_snapshot", "list_alerts"]],
    ["naming another project leaves this one", ["p3"], ["get_snapshot", "list_alerts"]],
    ["naming none refetches every read", null, every],
  ])("of a job: %s, each once", async (_name, projectIds, refetched) => {
    expect(await changeOf(projectIds, "job")).toEqual(refetched);
  });

  test.each([
    ["naming a project", ["p1"]],
    ["naming another project", ["p3"]],
    ["naming none", null],
  ])("of an action %s refetches every read, each once", async (_name, projectIds) => {
    expect(await changeOf(projectIds, "action")).toEqual(every);
  });
});

describe("read options", () => {
  test.each([
    ["board", reads.board(null)],
    ["optimizer", reads.optimizer(undefined)],
    ["creative", reads.creative(null)],
    ["analytics", reads.analytics(null, 30)],
    ["nextVersion", reads.nextVersion(null, true)],
  ])("%s does not run without a project", (_name, options) => {
    expect(options.enabled).toBe(false);
    expect(options.queryKey[1]).toBe("");
  });

  test("markets and app information never go stale by age; the AI status polls only when asked", () => {
    expect(reads.markets("apple").staleTime).toBe(Infinity);
    expect(reads.appInfo().staleTime).toBe(Infinity);
    expect(reads.ai(true).refetchInterval).toBe(2500);
    expect(reads.ai().refetchInterval).toBe(false);
  });

  test("analytics keep the old figures for another window of days, not for another project", () => {
    const placeholder = reads.analytics("p1", 90).placeholderData as (prev: unknown, query: unknown) => unknown;
    expect(placeholder("old", { queryKey: ["analytics", "p1", 30] })).toBe("old");
    expect(placeholder("old", { queryKey: ["analytics", "p2", 30] })).toBeUndefined();
  });

  test("a read and an action go out while the browser says it is offline, since the engine is on this computer", async () => {
    onlineManager.setOnline(false);
    try {
      const read = vi.fn(async () => "board");
      const action = vi.fn(async () => null);
      const observer = new QueryObserver(client, { queryKey: queryKeys.board("p1"), queryFn: read });
      const stop = observer.subscribe(() => undefined);
      const sent = new MutationObserver(client, { mutationFn: action }).mutate(undefined);
      await vi.waitFor(() => expect([read.mock.calls.length, action.mock.calls.length]).toEqual([1, 1]));
      await expect(sent).resolves.toBeNull();
      await vi.waitFor(() => expect(observer.getCurrentResult().data).toBe("board"));
      stop();
    } finally {
      onlineManager.setOnline(true);
    }
  });

  test("reads are fresh for five seconds and never retried", () => {
    const defaults = client.getDefaultOptions();
    expect(defaults.queries).toMatchObject({ retry: false, refetchOnWindowFocus: false, staleTime: 5000 });
    expect(defaults.mutations).toMatchObject({ retry: false });
  });
});
