import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, shot, SMALL, startHarness, type Harness, type Scheme } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const main = (page: Page) => page.locator("#main");
const side = (page: Page, name: string) => page.locator(".sidebar").getByRole("button", { name: new RegExp(`^${name}`) });
const heatmap = (page: Page) => page.getByRole("grid", { name: "Rankings heatmap" });

describe("the keyboard", () => {
  test("the first Tab reaches a skip link that takes the focus past the frame into the view", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "light"));
    await heatmap(page).waitFor();
    await page.keyboard.press("Tab");
    const first = await page.evaluate(() => [document.activeElement?.textContent, document.activeElement?.tagName]);
    expect(first).toEqual(["Skip to content", "A"]);
    await shot(page, "skip-link-light-1360x860");
    await page.keyboard.press("Enter");
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("main");
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => !!document.activeElement?.closest("#main") && document.activeElement !== document.getElementById("main"))).toBe(true);
    await page.close();
  });

  test.each<Scheme>(["light", "dark"])("at 1024 px every keyword row's actions are in view (%s)", async (scheme) => {
    const page = await frame(await h.open("?demo=ready", SMALL, scheme));
    await side(page, "Keywords").click();
    const table = main(page).locator("table").first();
    await table.waitFor();
    const actions = main(page).getByRole("button", { name: /^(Rename|Translate|Hide|Remove|More)/ });
    await expect.poll(() => actions.count()).toBeGreaterThan(3);
    const outside = await actions.evaluateAll((buttons) =>
      buttons.filter((b) => b.getBoundingClientRect().right > window.innerWidth || b.getBoundingClientRect().width === 0).map((b) => b.getAttribute("aria-label")),
    );
    expect(outside).toEqual([]);
    await shot(page, `keywords-${scheme}-1024x640`);
    await page.close();
  });

  test("at 1280 px the keywords table fits its box, no column slid under the row actions", async () => {
    const page = await frame(await h.open("?demo=ready", { width: 1280, height: 800 }, "light"));
    await side(page, "Keywords").click();
    const table = main(page).getByRole("table", { name: "Keywords" });
    await expect.poll(() => table.getByRole("row").count()).toBeGreaterThan(3);
    const [box, content] = await table.evaluate((t) => [t.parentElement!.clientWidth, t.parentElement!.scrollWidth]);
    expect(content).toBeLessThanOrEqual(box);
    // A head wraps between words, never inside "Top 10".
    const top10 = table.getByRole("columnheader", { name: /^Top.10/ });
    expect(await top10.evaluate((th) => th.querySelector("button")!.getClientRects().length)).toBe(1);
    expect(await top10.evaluate((th) => th.querySelector("button")!.getBoundingClientRect().height)).toBeLessThan(24);
    await shot(page, "keywords-light-1280x800");
    await page.close();
  });
});

describe("toasts, charts and panels", () => {
  test("an export's toast names the whole path, stays, and leaves with Escape without covering the button", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "dark"));
    await heatmap(page).waitFor();
    await page.getByRole("button", { name: "Export", exact: true }).click();
    await page.getByRole("button", { name: "Export rankings as CSV" }).click();
    const toast = page.locator(".toast").filter({ hasText: "Exported " });
    await expect.poll(() => toast.locator(".toastPath").textContent()).toMatch(/\/exports\/[^/]+\.csv$/);
    await expect.poll(() => toast.getByRole("button", { name: "Copy path" }).count()).toBe(1);
    await shot(page, "export-toast-dark-1360x860");
    // Long past any toast's lifetime it is still there.
    await page.waitForTimeout(8000);
    expect(await toast.count()).toBe(1);
    await toast.getByRole("button", { name: "Dismiss notification" }).focus();
    await page.keyboard.press("Escape");
    await expect.poll(() => toast.count()).toBe(0);
    await page.close();
  });

  test("a toast moves off the control that raised it", async () => {
    const page = await frame(await h.open("?demo=ready", SMALL, "light"));
    await side(page, "Settings").click();
    await main(page).getByRole("button", { name: "Checks and alerts", exact: true }).click();
    const delivery = page.getByRole("region", { name: "Deliver alerts" });
    await delivery.getByRole("textbox", { name: "Slack webhook URL" }).fill("https://hooks.slack.com/services/T0/B0/secret");
    const save = delivery.getByRole("button", { name: "Save delivery" });
    await save.scrollIntoViewIfNeeded();
    // The Save button brought to where the toasts stand.
    await main(page).evaluate((el, y) => el.scrollBy(0, y), await save.evaluate((b) => b.getBoundingClientRect().bottom - (window.innerHeight - 30)));
    await save.click();
    const toast = page.locator(".toast").first();
    await toast.waitFor();
    const [button, box] = await Promise.all([save.boundingBox(), toast.boundingBox()]);
    const overlap = button!.y < box!.y + box!.height && box!.y < button!.y + button!.height && button!.x < box!.x + box!.width && box!.x < button!.x + button!.width;
    expect(overlap).toBe(false);
    await shot(page, "toast-off-the-save-button-light-1024x640");
    await page.close();
  });

  test("a click that leaves the focus on the main area, as WebKit does, keeps the toasts at the bottom", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "light"));
    await side(page, "Settings").click();
    await main(page).getByRole("button", { name: "Team sync", exact: true }).click();
    await main(page).getByLabel("Workspace name").fill("Low Tide Labs");
    const turnOn = main(page).getByRole("button", { name: "Turn on sync" });
    // WebKit's click: the button stays unfocused and the focus goes to the
    // nearest focusable box around it, the main area.
    await turnOn.evaluate((button) => {
      document.getElementById("main")!.focus();
      button.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
      (button as HTMLButtonElement).click();
    });
    const toast = page.locator(".toast").filter({ hasText: "Team sync is on" });
    await toast.waitFor();
    const box = (await toast.boundingBox())!;
    expect(box.y).toBeGreaterThan(LARGE.height / 2);
    await page.close();
  });

  test.each<Scheme>(["light", "dark"])("the daily trend names its dates, its two scales and each day's figures by pointer and keyboard (%s)", async (scheme) => {
    const page = await frame(await h.open("?demo=ready", LARGE, scheme));
    await side(page, "Store analytics").click();
    const trend = main(page).getByRole("region", { name: "Daily trend" });
    await trend.waitFor();
    await expect.poll(() => trend.locator(".trendDates span").count()).toBe(5);
    expect(await trend.locator(".analyticsLegend").textContent()).toMatch(/left scale, 0–.+right scale, 0–/);
    const plot = trend.getByRole("slider", { name: "Day of the daily trend" });
    await plot.focus();
    await page.keyboard.press("Home");
    const first = await plot.getAttribute("aria-valuetext");
    expect(first).toMatch(/^[A-Z][a-z]{2} \d+: [\d,]+ downloads, [\d,]+ product page views$/);
    await page.keyboard.press("ArrowRight");
    expect(await plot.getAttribute("aria-valuenow")).toBe("2");
    const box = (await plot.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(() => trend.locator(".trendTip").textContent()).toMatch(/Downloads: [\d,]+/);
    await shot(page, `analytics-trend-${scheme}-1360x860`);
    await page.close();
  });

  test("the first-run set-up scrolls as a whole, its scroll bar at the window's edge", async () => {
    const page = await h.open("", LARGE, "light");
    await page.getByRole("navigation", { name: "Setup steps" }).waitFor();
    const scroller = await page.locator(".setupContent").evaluate((el) => ({ right: el.getBoundingClientRect().right, width: window.innerWidth }));
    expect(scroller.right).toBe(scroller.width);
    await shot(page, "setup-light-1360x860");
    await page.close();
  });

  test("the Add keyword button is busy from the click itself", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "light"));
    await side(page, "Keywords").click();
    await main(page).getByRole("textbox", { name: "New keyword" }).fill("rain sounds for naps");
    const busy = await main(page)
      .getByRole("button", { name: "Add keyword" })
      .evaluate(async (button) => {
        (button as HTMLButtonElement).click();
        // React draws a click's own state before the next task; a
        // mutation's pending state arrives only with a later task.
        await new Promise<void>((done) => queueMicrotask(done));
        return button.getAttribute("aria-busy");
      });
    expect(busy).toBe("true");
    await page.close();
  });
});

describe("the heat map's far markets", () => {
  // Every cell in view shows its figures in the frame that first shows it
  // (read in that frame's animation callback, after its scroll events), and
  // every cell is named, in view or not.
  const blankInView = (page: Page) =>
    page.evaluate(
      () =>
        new Promise<string[]>((done) =>
          requestAnimationFrame(() => {
            const view = document.querySelector(".heatScroll")!.getBoundingClientRect();
            const blank = [...document.querySelectorAll<HTMLElement>('.heatScroll [role="gridcell"]')].filter((cell) => {
              const box = cell.getBoundingClientRect();
              const seen = box.right > view.left && box.left < view.right && box.bottom > view.top && box.top < view.bottom;
              return seen && (cell.textContent ?? "").trim() === "";
            });
            done(blank.map((cell) => cell.getAttribute("aria-label") ?? ""));
          }),
        ),
    );
  // The sections' names whose label is not wholly in the heat map's view.
  const sectionsOutOfView = (page: Page) =>
    page.evaluate(() => {
      const view = document.querySelector(".heatScroll")!.getBoundingClientRect();
      return [...document.querySelectorAll<HTMLElement>(".heatScroll .heatSection")]
        .filter((label) => {
          const box = label.getBoundingClientRect();
          return box.left < view.left - 1 || box.right > view.right + 1;
        })
        .map((label) => label.textContent ?? "");
    });
  const scrollTo = (page: Page, left: number) =>
    page.locator(".heatScroll").evaluate((el, left) => {
      el.scrollLeft = left < 0 ? el.scrollWidth : left;
    }, left);

  test.each([
    ["light", "1360x860", LARGE],
    ["dark", "1024x640", SMALL],
  ] as const)("show their figures as soon as they come into view, by scrolling, a wider window or the keys, beside the sections' names (%s, %s)", async (scheme, tag, size) => {
    const page = await frame(await h.open("?demo=ready", size, scheme));
    const grid = heatmap(page);
    await grid.getByRole("gridcell").first().waitFor();
    await expect.poll(() => grid.getByRole("gridcell", { name: /^sleep sounds in [A-Z]{2}: / }).count()).toBe(24);
    expect(await blankInView(page)).toEqual([]);
    await scrollTo(page, 1500);
    expect(await blankInView(page)).toEqual([]);
    await scrollTo(page, -1);
    expect(await blankInView(page)).toEqual([]);
    await expect.poll(() => sectionsOutOfView(page)).toEqual([]);
    await shot(page, `heatmap-far-end-${scheme}-${tag}`);
    await scrollTo(page, 0);
    await page.setViewportSize({ width: size.width + 1200, height: size.height });
    expect(await blankInView(page)).toEqual([]);
    await page.setViewportSize(size);
    await grid.getByRole("gridcell").nth(1).focus();
    await page.keyboard.press("End");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("data-c"))).toBe("23");
    expect(await blankInView(page)).toEqual([]);
    await page.close();
  });
});
