import { afterEach, describe, expect, test, vi } from "vitest";
import type { ShellBridge } from "./shell/bridge";

type Client = typeof import("./commandClient");

// A fresh page load: the backend is chosen again from the stubbed window.
async function load(window: object): Promise<Client> {
  vi.resetModules();
  vi.stubGlobal("window", window);
  return import("./commandClient");
}

afterEach(() => vi.unstubAllGlobals());

describe("outside the shell", () => {
  test("the ready demo answers and every call is logged", async () => {
    const page = { location: { search: "?demo=ready" }, localStorage: undefined } as { __vantoriumCalls?: string[] };
    const { commandClient } = await load(page);
    const snapshot = await commandClient.snapshot();
    expect(snapshot.settings.onboarded).toBe(true);
    expect(snapshot.projects).toHaveLength(7);
    await commandClient.dispatch({ type: "check.run", projectId: "p_tidepool" });
    await commandClient.markets("apple");
    expect(page.__vantoriumCalls).toEqual(["get_snapshot", "dispatch:check.run", "list_markets"]);
  });

  test("without demo=ready the demo starts before set-up", async () => {
    const { commandClient } = await load({ location: { search: "" } });
    expect((await commandClient.snapshot()).settings.onboarded).toBe(false);
  });

  test("a demo failure arrives as an ApiError", async () => {
    const { commandClient } = await load({ location: { search: "" } });
    await expect(commandClient.captureWindow()).rejects.toEqual({
      code: "unsupported",
      message: "Window capture is only available in the desktop app. Choose an image instead.",
    });
  });
});

describe("inside the shell", () => {
  function fakeShell() {
    const handlers = new Map<string, (event: { event: string; payload: unknown }) => void>();
    const shell: ShellBridge = {
      invoke: vi.fn(async (command: string, args: object) => {
        if (command === "get_nothing") throw "command get_nothing not found";
        if (command === "dispatch") throw JSON.stringify({ code: "not_approved", message: "no" });
        return { command, args };
      }),
      listen: vi.fn(async (event, handler) => {
        handlers.set(event, handler);
        return () => handlers.delete(event);
      }),
    };
    return { shell, handlers };
  }

  test("commands pass through unchanged, failures are normalised, nothing is logged", async () => {
    const { shell } = fakeShell();
    const page = { __VANTORIUM__: shell, location: { search: "?demo=ready" } } as { __vantoriumCalls?: string[] };
    const { callCommand, commandClient } = await load(page);
    await expect(commandClient.term("p1", "k1", "us")).resolves.toEqual({
      command: "get_term",
      args: { projectId: "p1", keywordId: "k1", market: "us" },
    });
    await expect(commandClient.consoleAccounts()).resolves.toEqual({ command: "console_accounts", args: {} });
    await expect(callCommand("get_nothing")).rejects.toEqual({ code: "internal", message: "command get_nothing not found" });
    await expect(commandClient.dispatch({ type: "updates.check" })).rejects.toEqual({ code: "not_approved", message: "no" });
    expect(page.__vantoriumCalls).toBeUndefined();
  });

  test("event handlers get the payload only, and unsubscribe ends them", async () => {
    const { shell, handlers } = fakeShell();
    const { listenEvent } = await load({ __VANTORIUM__: shell, location: { search: "" } });
    const seen: unknown[] = [];
    const stop = await listenEvent("state://changed", (payload) => seen.push(payload));
    handlers.get("state://changed")?.({ event: "state://changed", payload: { projectIds: null } });
    expect(seen).toEqual([{ projectIds: null }]);
    stop();
    expect(handlers.has("state://changed")).toBe(false);
  });

  test("concurrent first calls share one backend", async () => {
    const { shell } = fakeShell();
    const { backend } = await (async () => {
      await load({ __VANTORIUM__: shell, location: { search: "" } });
      return import("./backend");
    })();
    const [a, b] = await Promise.all([backend(), backend()]);
    expect(a).toBe(b);
  });
});
