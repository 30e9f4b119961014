import { afterAll, beforeAll, expect, test } from "vitest";
import { SMALL, shot, startHarness, type Harness } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

// A stand-in for the desktop shell's bridge, injected before the page runs:
// the snapshot fails until `window.__engineUp` is set.
function fakeShell() {
  const app = { id: "p1", store: "apple", kind: "mine", name: "Moonlit Journal", appId: "6502231177", iconUrl: null, order: 0, folderId: null, markets: ["us"], busy: false };
  const sample = {
    projects: [app],
    folders: [],
    jobs: [],
    settings: { theme: "dark", blurMode: true, onboarded: true, alerts: {}, defaultMarkets: { apple: [], google: [] } },
  };
  const page = window as unknown as Record<string, unknown>;
  const listeners: Record<string, (e: { event: string; payload: unknown }) => void> = {};
  page.__engineEvent = (event: string, payload: unknown) => listeners[event]?.({ event, payload });
  page.__VANTORIUM__ = {
    invoke: async (command: string) => {
      if (command === "get_board") return { project: app, markets: [], sections: [], competitors: [], competitorsByMarket: {}, checkedAt: null };
      if (command !== "get_snapshot") return command === "update_status" ? { state: "idle", current: "0.1.2", latest: null, notes: null, progress: null, error: null } : [];
      if (!page.__engineUp) throw "cannot open the database";
      return sample;
    },
    listen: async (event: string, handler: (e: { event: string; payload: unknown }) => void) => {
      listeners[event] = handler;
      return () => delete listeners[event];
    },
  };
}

test("inside the shell a failed snapshot shows the error screen until a later read succeeds", async () => {
  const page = await h.open("", SMALL, "light", fakeShell);
  const failure = page.getByRole("alert");
  await failure.waitFor();
  await expect.poll(() => failure.textContent()).toBe(
    "Vantorium couldn't load your data. Restart Vantorium; if it keeps happening, use Send feedback in the top bar once it starts.",
  );
  await shot(page, "load-failed-light-1024x640");
  await page.evaluate(() => {
    const w = window as unknown as Record<string, (...args: unknown[]) => void> & { __engineUp: boolean };
    w.__engineUp = true;
    w.__engineEvent("state://changed", { projectIds: null });
  });
  await page.getByRole("navigation", { name: "Main" }).waitFor();
  // The root's attributes follow the snapshot in an effect after the render.
  const root = () => page.evaluate(() => ({ ...document.documentElement.dataset }));
  await expect.poll(root).toEqual({ store: "apple", theme: "dark", blur: "true" });
  const name = page.locator(".pickerName");
  await page.waitForFunction(() => getComputedStyle(document.querySelector(".pickerName")!).filter === "blur(6px)");
  await expect.poll(() => name.textContent()).toBe("Moonlit Journal");
  await expect.poll(() => page.getByRole("button", { name: "Version 0.1.2, check for updates" }).isVisible()).toBe(true);
  expect(await page.evaluate(() => (window as { __vantoriumCalls?: string[] }).__vantoriumCalls)).toBeUndefined();
  await shot(page, "shell-blurred-dark-1024x640");
  // Team sync talks to commands the shell does not have: never listed there.
  await page.locator(".sidebar").getByRole("button", { name: /^Settings/ }).click();
  const sections = page.getByRole("navigation", { name: "Settings sections" });
  await sections.getByRole("button", { name: "About" }).waitFor();
  expect(await sections.getByRole("button", { name: "Team sync" }).count()).toBe(0);
  await page.close();
});

test("while the first snapshot is on its way the loading screen shows", async () => {
  const page = await h.open("", SMALL, "dark", () => {
    (window as unknown as Record<string, unknown>).__VANTORIUM__ = {
      invoke: () => new Promise(() => undefined),
      listen: async () => () => undefined,
    };
  });
  await page.getByRole("status", { name: "Loading" }).waitFor();
  await shot(page, "loading-dark-1024x640");
  await page.close();
});

test("a page that the shell reloaded after its process died says so, once", async () => {
  const page = await h.open("?demo=ready&reloaded=crash", SMALL, "dark");
  const notice = page.getByRole("alert").filter({ hasText: "The window stopped working and was reloaded." });
  await notice.waitFor();
  expect(await page.evaluate(() => window.location.search)).toBe("?demo=ready");
  await page.getByRole("grid", { name: "Rankings heatmap" }).waitFor();
  await shot(page, "reloaded-dark-1024x640");
  await page.reload();
  await page.getByRole("navigation", { name: "Main" }).waitFor();
  await expect.poll(() => notice.count()).toBe(0);
  await page.close();
});
