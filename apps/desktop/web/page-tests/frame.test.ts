import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const heading = (page: Page) => page.locator("#main h1").textContent();

// Texts of frame elements whose content is wider than their box.
const clipped = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>(".navLabel, .navKeys, .pickerName, .pickerKind, .paletteHint, .segment, .btn, .appsHead, h1, h2")]
      .filter((el) => el.offsetParent !== null && !el.closest(".apps") && el.scrollWidth > el.clientWidth + 1)
      .map((el) => el.textContent),
  );

describe("the frame on the demo backend", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", LARGE],
    ["light", SMALL],
    ["dark", SMALL],
  ])("renders in %s at %o without clipped or overflowing parts", async (scheme, size) => {
    const page = await frame(await h.open("?demo=ready", size, scheme));
    expect(await heading(page)).toBe("Rankings");
    await expect.poll(() => page.getByRole("button", { name: "Switch app" }).textContent()).toContain("Tidepool: Sleep Sounds");
    // The unread count comes with the alerts' own read, after the frame.
    await expect.poll(() => page.getByRole("button", { name: "Rank alerts" }).textContent()).toContain("3");
    // The layout is judged once the rankings are in, as the screenshot shows them.
    await page.getByRole("grid", { name: "Rankings heatmap" }).waitFor();
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
    expect(await clipped(page)).toEqual([]);
    // Shortcuts read as this system's keyboards write them, tooltips included.
    const titles = await page.locator(".sidebar [title]").evaluateAll((els) => els.map((el) => el.getAttribute("title") ?? ""));
    expect(titles).toContain("Assistant (Ctrl+J)");
    expect(titles.filter((title) => /\\|[\u2318\u2325\u21e7\u2303]/.test(title))).toEqual([]);
    expect(await page.evaluate(() => /[\u2318\u2325\u21e7\u2303]/.test(document.body.innerText))).toBe(false);
    expect(await page.locator(".pickerName").evaluate((el) => getComputedStyle(el).filter)).toBe("none");
    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(background).toBe(scheme === "dark" ? "rgb(32, 33, 36)" : "rgb(252, 252, 252)");
    await shot(page, `frame-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });

  test("a name cut short in the apps list or the rankings grid keeps its whole text as a tooltip", async () => {
    const page = await frame(await h.open("?demo=ready", SMALL, "light"));
    await page.getByRole("grid", { name: "Rankings heatmap" }).waitFor();
    // The names cut short on the page, each with the tooltip it offers.
    const cut = () =>
      page.evaluate(() =>
        [...document.querySelectorAll<HTMLElement>(".appRowName, .heatLabel")]
          .filter((el) => el.offsetParent !== null && el.scrollWidth > el.clientWidth + 1)
          .map((el) => [el.textContent, el.title]),
      );
    const grid = await cut();
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: /^Apps/ }).click();
    await page.getByRole("button", { name: "Open Ledgerly – Budget Planner" }).waitFor();
    const apps = await cut();
    expect(apps.length).toBeGreaterThan(0);
    expect([...grid, ...apps].filter(([text, title]) => title !== text)).toEqual([]);
    await page.close();
  });

  test("the sidebar, the store switch and the app list move between views and apps", async () => {
    const page = await frame(await h.open("?demo=ready"));
    await page.getByRole("button", { name: "Keywords", exact: true }).click();
    expect(await heading(page)).toBe("Keywords");
    await page.getByRole("navigation", { name: "App Store apps" }).getByRole("button", { name: "Driftwood Sleep" }).click();
    expect(await heading(page)).toBe("Keywords");
    await expect.poll(() => page.getByRole("button", { name: "Switch app" }).textContent()).toContain("Driftwood Sleep");
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("navigation", { name: "App Store apps" }).getByRole("button", { name: "Ledgerly – Budget Planner" }).click();
    expect(await heading(page)).toBe("Rankings");
    await page.getByRole("radio", { name: "Google Play" }).click();
    await expect.poll(() => page.getByRole("navigation", { name: "Google Play apps" }).getByRole("button").count()).toBe(3);
    await expect.poll(() => page.getByRole("button", { name: "Switch app" }).textContent()).toContain("Trailmark: Hiking Maps");
    await page.getByRole("radio", { name: "App Store" }).click();
    await expect.poll(() => page.getByRole("button", { name: "Switch app" }).textContent()).toContain("Ledgerly");
    await page.close();
  });

  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("the app switcher groups the store's apps by folder (%s, %o)", async (scheme, size) => {
    const page = await frame(await h.open("?demo=ready", size, scheme));
    await page.getByRole("button", { name: "Switch app" }).click();
    const apps = page.getByRole("dialog", { name: "Apps" });
    expect(await apps.getByRole("group").evaluateAll((groups) => groups.map((g) => g.getAttribute("aria-label")))).toEqual([
      "Wellness",
      "Finance",
      "Unfiled",
    ]);
    await shot(page, `switcher-${scheme}-${size.width}x${size.height}`);
    await apps.getByRole("button", { name: /Habit tracker for ADHD/ }).click();
    await apps.waitFor({ state: "detached" });
    await expect.poll(() => page.getByRole("button", { name: "Switch app" }).textContent()).toContain("Idea · 18 markets");
    await page.close();
  });

  test("shortcuts work, also while a text field has the focus", async () => {
    const page = await frame(await h.open("?demo=ready"));
    await page.keyboard.press("Control+3");
    expect(await heading(page)).toBe("Keywords");
    await page.keyboard.press("Control+Shift+3");
    expect(await heading(page)).toBe("Keywords");
    await page.keyboard.press("Control+Comma");
    expect(await heading(page)).toBe("Settings");
    await page.keyboard.press("Control+k");
    const input = page.getByRole("textbox", { name: "Command" });
    await input.waitFor();
    await input.fill("x");
    await page.keyboard.press("Control+1");
    expect(await heading(page)).toBe("App Store apps");
    await page.keyboard.press("Escape");
    await input.waitFor({ state: "detached" });
    await page.keyboard.press("Control+j");
    await page.getByRole("dialog", { name: "Assistant" }).waitFor();
    await page.close();
  });

  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("the command palette filters and runs entries (%s, %o)", async (scheme, size) => {
    const page = await frame(await h.open("?demo=ready", size, scheme));
    await page.getByRole("button", { name: "Open command palette" }).click();
    const palette = page.getByRole("dialog", { name: "Command palette" });
    const options = palette.getByRole("option");
    await expect.poll(() => options.count()).toBe(17);
    await shot(page, `palette-${scheme}-${size.width}x${size.height}`);
    for (let i = 0; i < 20; i++) await page.keyboard.press("ArrowDown");
    const last = palette.getByRole("option", { selected: true });
    await expect.poll(() => last.textContent()).toContain("Habit tracker for ADHD");
    const list = (await palette.getByRole("listbox").boundingBox())!;
    const item = (await last.boundingBox())!;
    expect(item.y + item.height).toBeLessThanOrEqual(list.y + list.height);
    await page.keyboard.type("che");
    await expect.poll(() => options.allTextContents()).toEqual(["Check ranks for Tidepool: Sleep Sounds", "Ask the assistant: \u201cche\u201d"]);
    await page.keyboard.press("Control+a");
    await page.keyboard.type("/ide");
    await expect.poll(() => options.allTextContents()).toEqual(["/ideas [theme]Suggest new phrases worth tracking"]);
    await page.keyboard.press("Control+a");
    await page.keyboard.type("qz");
    await expect.poll(() => palette.textContent()).toContain("Nothing matches. Try / for assistant commands.");
    await page.keyboard.press("Control+a");
    await page.keyboard.type("go to");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    expect(await heading(page)).toBe("Rankings");
    await page.close();
  });

  test("a rank check runs as a demo job that the jobs indicator follows", async () => {
    const page = await frame(await h.open("?demo=ready"));
    await page.keyboard.press("Control+k");
    await page.keyboard.type("check ranks");
    await page.keyboard.press("Enter");
    const indicator = page.getByRole("button", { name: "1 jobs running" });
    await indicator.click();
    const bar = page.getByRole("dialog", { name: "Running jobs" }).getByRole("progressbar");
    await page.waitForFunction(
      () => Number(document.querySelector(".jobRow [role=progressbar]")?.getAttribute("aria-valuenow")) > 0,
    );
    expect(await bar.getAttribute("aria-label")).toBe("Rank check · Tidepool: Sleep Sounds");
    await shot(page, "jobs-light-1360x860");
    const calls = await page.evaluate(() => window.__vantoriumCalls ?? []);
    expect(calls).toContain("dispatch:check.run");
    expect(calls).toContain("get_snapshot");
    const toast = page.getByRole("status").filter({ hasText: "Entered the top 10" });
    await toast.waitFor({ timeout: 30_000 });
    // The pointer on the toast keeps it while the jobs list is read: on a
    // loaded machine that can take longer than the toast's lifetime.
    await toast.hover();
    await expect.poll(() => page.getByRole("dialog", { name: "Running jobs" }).textContent()).toContain("All jobs finished.");
    await toast.getByRole("button", { name: "View" }).click();
    expect(await heading(page)).toBe("Rank alerts");
    await expect.poll(() => page.getByRole("button", { name: "Rank alerts" }).textContent()).toContain("4");
    await page.close();
  });

  test("the theme follows the settings and the system", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "light"));
    await page.keyboard.press("Control+k");
    await page.keyboard.type("dark theme");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.documentElement.dataset.theme === "dark");
    await page.waitForFunction(() => getComputedStyle(document.body).backgroundColor === "rgb(32, 33, 36)");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.keyboard.press("Control+k");
    await page.keyboard.type("light theme");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.documentElement.dataset.theme === "light");
    await page.waitForFunction(() => getComputedStyle(document.body).backgroundColor === "rgb(252, 252, 252)");
    await page.close();
  });

  test("the update button installs the available update", async () => {
    const page = await frame(await h.open("?demo=ready"));
    await page.getByRole("button", { name: "Update available: version 0.2.0" }).click();
    await page.getByRole("button", { name: "Restart to update" }).waitFor();
    await page.close();
  });
});

describe("before set-up", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("the first start leads into the frame (%s, %o)", async (scheme, size) => {
    const page = await h.open("", size, scheme);
    const start = page.getByRole("button", { name: "Skip setup" });
    await start.waitFor();
    await shot(page, `setup-${scheme}-${size.width}x${size.height}`);
    await start.click();
    await frame(page);
    await page.close();
  });

  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("a step left alone reads as skipped, one jumped over as neither, and the last step says why it cannot finish (%s, %o)", async (scheme, size) => {
    const page = await h.open("", size, scheme);
    const steps = page.getByRole("navigation", { name: "Setup steps" });
    await steps.waitFor();
    const done = () => steps.getByRole("img", { name: "Done" }).count();
    await steps.getByRole("button", { name: /Real popularity/ }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    // Nothing was set up: no step is done; the two left read as skipped,
    // the consoles step jumped over as neither.
    await expect
      .poll(() => steps.locator(".skipped").allTextContents())
      .toEqual([expect.stringContaining("AI providerSkipped"), expect.stringContaining("Real popularitySkipped")]);
    expect(await done()).toBe(0);
    expect(await steps.getByRole("img", { name: "Skipped" }).count()).toBe(2);
    // Both stores start with a market; the step says what each has.
    await page.getByText("App Store: 18 markets · Google Play: 18 markets").waitFor();
    await page.getByRole("button", { name: "None", exact: true }).click();
    const finish = page.getByRole("button", { name: "Save and add an app" });
    await expect.poll(() => finish.isDisabled()).toBe(true);
    const why = await finish.evaluate((el) => document.getElementById(el.getAttribute("aria-describedby") ?? "")?.textContent);
    expect(why).toBe("Pick at least one App Store market first.");
    await expect.poll(() => page.getByText(why!).isVisible()).toBe(true);
    await shot(page, `setup-no-markets-${scheme}-${size.width}x${size.height}`);
    await page.getByRole("button", { name: "All", exact: true }).click();
    await expect.poll(() => finish.isDisabled()).toBe(false);
    await expect.poll(() => page.getByText(why!).count()).toBe(0);
    await page.close();
  });
});
