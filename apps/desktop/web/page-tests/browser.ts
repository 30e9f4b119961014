import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { chromium, type Disposable, type Page } from "playwright-core";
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
// Both sizes of the window in both schemes: where a view is looked at whole.
export const LOOKS: [Size, Scheme][] = [
  [LARGE, "light"],
  [LARGE, "dark"],
  [SMALL, "light"],
  [SMALL, "dark"],
];

// `before`: a script run in the page before its own; `prepare`: set-up of
// the new page before it loads (a fake clock, say).
export type Harness = {
  url: string;
  open: (query?: string, size?: Size, scheme?: Scheme, before?: () => void, prepare?: (page: Page) => Promise<void>) => Promise<Page>;
  close: () => Promise<void>;
};

// Serves the built page and drives one Chromium. A file's cases take turns in
// one tab of one browser context, each on a new load of the page over empty
// storage: a new context per case started a browser window for each, and a
// new tab per case a new renderer, about a fifth of a case's processor time.
// A case that prepares its page (a fake clock, routes) gets a context of its
// own, since a clock installed on a page holds for its whole context.
export async function startHarness(): Promise<Harness> {
  const served: Served = await serveFolder(DIST);
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: FLAGS });
  const context = await browser.newContext({ reducedMotion: "reduce" });
  // Keeps the context's window open between cases, and clears the storage.
  const keeper = await context.newPage();
  const storage = await context.newCDPSession(keeper);
  const origin = new URL(served.url).origin;
  const own = new Set<Page>();
  // The tab the cases take turns in, and the scripts the last case added to it.
  let tab: Page | null = null;
  let scripts: Disposable[] = [];
  let unwatch = () => {};
  mkdirSync(SHOTS, { recursive: true });
  return {
    url: served.url,
    open: async (query = "", size = LARGE, scheme = "light", before, prepare) => {
      // What an earlier case left open or stored is gone before this one starts.
      for (const left of [...context.pages().filter((p) => p !== keeper && p !== tab), ...own]) await left.close();
      own.clear();
      if (tab) await tab.goto("about:blank");
      await storage.send("Storage.clearDataForOrigin", { origin, storageTypes: "all" });
      await context.clearCookies();
      if (prepare) {
        const page = await browser.newPage({ viewport: size, colorScheme: scheme, reducedMotion: "reduce" });
        own.add(page);
        watch(page, SHOTS);
        await page.addInitScript(recordToasts);
        if (before) await page.addInitScript(before);
        await prepare(page);
        await page.goto(`${served.url}${query}`);
        return page;
      }
      if (!tab) {
        tab = await context.newPage();
        await tab.addInitScript(recordToasts);
      }
      for (const script of scripts) await script.dispose();
      scripts = [];
      unwatch();
      unwatch = watch(tab, SHOTS);
      await tab.mouse.move(0, 0);
      await tab.setViewportSize(size);
      await tab.emulateMedia({ colorScheme: scheme, reducedMotion: "reduce" });
      if (before) scripts.push(await tab.addInitScript(before));
      await tab.goto(`${served.url}${query}`);
      return taking(tab, (script) => scripts.push(script));
    },
    close: async () => {
      await browser.close();
      await served.close();
    },
  };
}

// The case's view of the shared tab: closing it leaves the tab for the next
// case, and the scripts it adds are removed before that case starts.
function taking(tab: Page, added: (script: Disposable) => void): Page {
  return new Proxy(tab, {
    get(target, key) {
      if (key === "close") return async () => {};
      if (key === "addInitScript") {
        return async (...args: Parameters<Page["addInitScript"]>) => {
          const script = await target.addInitScript(...args);
          added(script);
          return script;
        };
      }
      const value: unknown = Reflect.get(target, key, target);
      return typeof value === "function" ? value.bind(target) : value;
    },
  });
}

export const shot = (page: Page, name: string) => page.screenshot({ path: join(SHOTS, `${name}.png`) });

// The page once its frame (the main navigation) shows.
export async function frame(page: Page): Promise<Page> {
  await page.getByRole("navigation", { name: "Main" }).waitFor();
  return page;
}
