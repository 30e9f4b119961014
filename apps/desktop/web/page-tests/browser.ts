import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { chromium, type Page } from "playwright-core";
import { serveFolder, type Served } from "./server";
import { recordToasts } from "./toasts";
import { watch } from "./failures";

// Chromium's headless shell: the same Blink as the full browser, without the
// browser's windows and built-in pages, which took about a fifth of the page
// tests' processor time.
const CHROMIUM = process.env.VANTORIUM_CHROMIUM ?? "/usr/bin/chromium-headless-shell";
const DIST = resolve(process.env.VANTORIUM_WEB_DIST ?? "dist");
export const SHOTS = resolve(process.env.VANTORIUM_WEB_SHOTS ?? join(DIST, "..", "screenshots"));

// Flags that keep a headless Chromium off the network and the GPU; Playwright
// adds headless mode and a new empty profile folder of its own.
const FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export type Scheme = "light" | "dark";
export type Size = { width: number; height: number };
export const LARGE: Size = { width: 1360, height: 860 };
export const SMALL: Size = { width: 1024, height: 640 };

// `before`: a script run in the page before its own; `prepare`: set-up of
// the new page before it loads (a fake clock, say).
export type Harness = {
  url: string;
  open: (query?: string, size?: Size, scheme?: Scheme, before?: () => void, prepare?: (page: Page) => Promise<void>) => Promise<Page>;
  close: () => Promise<void>;
};

// Serves the built page and drives one Chromium. A file's cases share one
// browser context, each in a page of its own that starts on empty storage:
// a new context per case made every case start a new browser window and
// load, parse and compile the whole bundle again, and cost two to three
// times the processor time of the page under test. A case that prepares its
// page (a fake clock, routes) gets a context of its own, since a clock
// installed on a page holds for its whole context.
export async function startHarness(): Promise<Harness> {
  const served: Served = await serveFolder(DIST);
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: FLAGS });
  const context = await browser.newContext({ reducedMotion: "reduce" });
  // Keeps the context's window open between cases, so each case's page is a
  // new tab in it rather than a new window.
  const keeper = await context.newPage();
  const storage = await context.newCDPSession(keeper);
  const origin = new URL(served.url).origin;
  const own = new Set<Page>();
  mkdirSync(SHOTS, { recursive: true });
  return {
    url: served.url,
    open: async (query = "", size = LARGE, scheme = "light", before, prepare) => {
      // What an earlier case left open or stored is gone before this one starts.
      for (const left of [...context.pages().filter((p) => p !== keeper), ...own]) await left.close();
      own.clear();
      await storage.send("Storage.clearDataForOrigin", { origin, storageTypes: "all" });
      await context.clearCookies();
      let page: Page;
      if (prepare) {
        page = await browser.newPage({ viewport: size, colorScheme: scheme, reducedMotion: "reduce" });
        own.add(page);
      } else {
        page = await context.newPage();
        await page.setViewportSize(size);
        await page.emulateMedia({ colorScheme: scheme, reducedMotion: "reduce" });
      }
      watch(page, SHOTS);
      await page.addInitScript(recordToasts);
      if (before) await page.addInitScript(before);
      if (prepare) await prepare(page);
      await page.goto(`${served.url}${query}`);
      return page;
    },
    close: async () => {
      await browser.close();
      await served.close();
    },
  };
}

export const shot = (page: Page, name: string) => page.screenshot({ path: join(SHOTS, `${name}.png`) });

// The page once its frame (the main navigation) shows.
export async function frame(page: Page): Promise<Page> {
  await page.getByRole("navigation", { name: "Main" }).waitFor();
  return page;
}
