import pageCommands from "@generated/page-commands.json";
import { afterEach, describe, expect, test, vi } from "vitest";
import { commands as demoCommands } from "../demo/commands";
import type { ShellBridge } from "./shell/bridge";

// The page's lists of command names held against the program's command
// registry (engine/commands/command_table.cpp), whose page commands the
// build writes out: a command added, renamed or dropped there and not here
// fails these tests.

type Client = typeof import("./commandClient").commandClient;
type Method = (...args: never[]) => Promise<unknown>;

// The command each method of the client calls, through a stand-in shell
// that only records names.
async function calledCommands(pick: (client: Client) => object) {
  const called: string[] = [];
  const shell: ShellBridge = {
    invoke: async (command) => {
      called.push(command);
      return null;
    },
    listen: async () => () => undefined,
  };
  vi.resetModules();
  vi.stubGlobal("window", { __VANTORIUM__: shell, location: { search: "" } });
  const { commandClient } = await import("./commandClient");
  for (const method of Object.values(pick(commandClient))) {
    if (typeof method === "function") await (method as Method)();
  }
  return called;
}

const sorted = (names: readonly string[]) => [...names].sort();

afterEach(() => vi.unstubAllGlobals());

describe("the page's command lists follow the registry", () => {
  test("the command client has one method per page command of the program", async () => {
    expect(sorted(await calledCommands((client) => client))).toEqual(sorted(pageCommands));
  });

  test("the client's team-sync commands are the demo's own, none of the program's", async () => {
    const ext = await calledCommands((client) => client.ext);
    expect(ext).toHaveLength(5);
    expect(ext.filter((name) => pageCommands.includes(name))).toEqual([]);
  });

  test("the demo answers page commands and its team sync only", async () => {
    const ext = await calledCommands((client) => client.ext);
    const unknown = Object.keys(demoCommands).filter((name) => !pageCommands.includes(name) && !ext.includes(name));
    expect(unknown).toEqual([]);
  });
});
