import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";
import { toastsSeen } from "./toasts";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const main = (page: Page) => page.locator("#main");
const nav = (page: Page, name: string) => page.getByRole("navigation", { name: "Main" }).getByRole("button", { name });
const LINK = "https://apps.apple.com/gb/app/pillow-talk/id1234567890";
const APP = "App 1234567890";

// Elements whose text is wider than their box, or that stick out of the window.
const layoutFaults = (page: Page) =>
  page.evaluate(() => {
    const faults: string[] = [];
    for (const el of document.querySelectorAll<HTMLElement>("h1, h2, h3, .btn, .segment, .tab, .stripCard, .heatMarketName strong, .rowFigure strong, .label")) {
      if (el.offsetParent === null || el.closest(".truncate")) continue;
      if (el.scrollWidth > el.clientWidth + 1) faults.push(`clipped: ${el.textContent}`);
    }
    if (document.documentElement.scrollWidth > window.innerWidth) faults.push("page wider than the window");
    // What scrolls sideways does so inside its own box, never the main area.
    const main = document.getElementById("main");
    if (main && main.scrollWidth > main.clientWidth) faults.push(`main area ${main.scrollWidth - main.clientWidth} px wider than its view`);
    return faults;
  });

// The table's screenshots wait for its leading apps, so they show what the
// rows settle on however fast the page answered: until one row's list has
// arrived (a row asks only once it scrolls near) and none is still loading.
async function topFivesShown(page: Page): Promise<void> {
  // Both in one look, so they hold at the same moment.
  const lists = page.getByRole("list", { name: /^Top 5 for / });
  const loading = page.getByRole("status", { name: "Loading leading apps" });
  await expect.poll(async () => (await lists.count()) > 0 && (await loading.count()) === 0).toBe(true);
}

// Waits until the project has no running or queued job.
const settled = (page: Page) =>
  page.getByRole("button", { name: "Run check" }).and(page.locator(":not([aria-busy])")).waitFor({ timeout: 30_000 });

// Starts a check with `start` (which returns once the page answered) and
// waits until it ran its course: it visibly began (Run check went busy, as
// recorded in the page, so a check over before the test's next look still
// counts), then no job line is left and Run check is free again. Waiting
// for a free Run check alone could end before the check began to show.
async function checkRuns(page: Page, start: () => Promise<void>): Promise<void> {
  await page.evaluate(() => {
    const busy = () => [...document.querySelectorAll("button[aria-busy]")].some((b) => b.textContent?.includes("Run check"));
    const seen = { began: busy() };
    new MutationObserver((_changes, observer) => {
      if (!busy()) return;
      seen.began = true;
      observer.disconnect();
    }).observe(document, { subtree: true, childList: true, attributes: true });
    Object.assign(window, { checkBegan: () => seen.began });
  });
  await start();
  await expect.poll(() => page.evaluate(() => (window as unknown as { checkBegan: () => boolean }).checkBegan())).toBe(true);
  // Both in one look, so they hold at the same moment.
  const line = main(page).locator(".jobStatus");
  const free = page.getByRole("button", { name: "Run check" }).and(page.locator(":not([aria-busy])"));
  await expect.poll(async () => (await line.count()) === 0 && (await free.count()) === 1).toBe(true);
}

// Where the open keyword details stand against their cell: "beside" where
// they are where the page places them next to it now (to its right, else to
// its left; level with it, else held inside the window), else what is off.
const besideItsCell = (page: Page) =>
  page.evaluate(() => {
    const box = document.querySelector(".popover")?.getBoundingClientRect();
    const cell = document.querySelector('[role="gridcell"][aria-expanded="true"]')?.getBoundingClientRect();
    if (!box || !cell) return box ? "no open cell" : "closed";
    const right = cell.right + 8 + box.width <= window.innerWidth - 12;
    const left = Math.max(12, right ? cell.right + 8 : cell.left - box.width - 8);
    const top = Math.max(12, Math.min(cell.top, window.innerHeight - box.height - 12));
    const off = [box.left - left, box.top - top].map(Math.round);
    return off.every((d) => Math.abs(d) <= 1) ? "beside" : `off by ${off.join(", ")} px`;
  });

describe("the main road in the demo", () => {
  test("first-run setup, an app from a link, keywords, a check, the heat map, the popover, the table and folders", async () => {
    const page = await h.open("", LARGE, "light");
    await page.getByRole("navigation", { name: "Setup steps" }).waitFor();
    await shot(page, "road-setup-light-1360x860");
    for (let i = 0; i < 3; i++) await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("heading", { name: "Pick your default markets" }).waitFor();
    await shot(page, "road-markets-light-1360x860");
    await page.getByRole("button", { name: "Save and add an app" }).click();

    const dialog = page.getByRole("dialog", { name: "Add to App Store" });
    await dialog.waitFor();
    await dialog.getByRole("tab", { name: "Paste link" }).click();
    await dialog.getByLabel("Store link or app ID").fill(LINK);
    await shot(page, "road-add-link-light-1360x860");
    await dialog.getByRole("button", { name: "Add app" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByText("App added. First rank check is running.").waitFor();
    await expect.poll(() => page.locator("#main h1").textContent()).toBe("Rankings");
    await expect.poll(() => page.getByRole("button", { name: "Switch app" }).textContent()).toContain(APP);
    await settled(page);

    await nav(page, "Keywords").click();
    await page.getByLabel("New keyword").fill("  Rain   Sounds ");
    await page.getByRole("button", { name: "Add keyword" }).click();
    await main(page).locator('[data-keyword="rain sounds"]').waitFor();
    await page.getByLabel("New keyword").fill("rain sounds");
    await expect.poll(() => page.getByRole("button", { name: "Add keyword" }).isDisabled()).toBe(true);
    await shot(page, "road-keywords-light-1360x860");

    await nav(page, "Rankings").click();
    await page.getByRole("button", { name: "Choose markets…" }).click();
    const chooser = page.getByRole("dialog", { name: "Check selected markets" });
    const estimate = chooser.getByTestId("check-estimate");
    await estimate.waitFor();
    await expect.poll(() => estimate.textContent()).toMatch(/^\d+ store requests?, about \d+ (s|min)$/);
    await shot(page, "road-estimate-light-1360x860");
    await chooser.getByRole("button", { name: "None" }).click();
    await expect.poll(() => estimate.count()).toBe(0);
    await expect.poll(() => chooser.getByRole("button", { name: "Check 0 markets" }).isDisabled()).toBe(true);
    await chooser.getByRole("button", { name: "Main market only" }).click();
    await checkRuns(page, async () => {
      await chooser.getByRole("button", { name: "Check 1 market" }).click();
      await expect.poll(() => toastsSeen(page)).toContain("Checking 1 market");
    });

    const grid = page.getByRole("grid", { name: "Rankings heatmap" });
    const cell = grid.getByRole("gridcell", { name: /^rain sounds in GB: (rank \d+|not ranked)/ });
    await cell.waitFor();
    await cell.click();
    const popover = page.getByRole("dialog", { name: "rain sounds in United Kingdom" });
    await popover.waitFor();
    const chart = popover.getByRole("img", { name: /^(Rank history over 60 days|Not ranked in the last 60 days)/ });
    await chart.waitFor();
    await popover.getByRole("list", { name: "Leading apps" }).waitFor();
    await shot(page, "road-popover-light-1360x860");
    await popover.getByRole("button", { name: "Close details" }).click();

    await page.getByRole("radio", { name: "Table" }).click();
    const table = page.getByRole("table", { name: "Keyword detail table" });
    await table.waitFor();
    await expect.poll(() => table.getByRole("rowgroup", { name: "rain sounds" }).count()).toBe(1);
    await topFivesShown(page);
    await shot(page, "road-table-light-1360x860");

    await nav(page, "Apps").click();
    const row = main(page).locator("[data-project-id]").filter({ hasText: APP });
    await row.getByRole("button", { name: `More actions for ${APP}` }).click();
    await page.getByRole("menuitemradio", { name: "Wellness" }).click();
    await page.getByRole("region", { name: "Wellness" }).locator("[data-project-id]").filter({ hasText: APP }).waitFor();
    await shot(page, "road-apps-light-1360x860");
    expect(await layoutFaults(page)).toEqual([]);
    await page.close();
  });
});

describe("the views in both schemes and sizes", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", LARGE],
    ["light", SMALL],
    ["dark", SMALL],
  ])("%s at %o", async (scheme, size) => {
    const name = (view: string) => `${view}-${scheme}-${size.width}x${size.height}`;
    const page = await h.open("?demo=ready", size, scheme);
    const grid = page.getByRole("grid", { name: "Rankings heatmap" });
    await grid.waitFor();
    expect(await layoutFaults(page)).toEqual([]);
    await shot(page, name("rankings"));
    await grid.getByRole("gridcell").first().click();
    await page.getByRole("img", { name: /days/ }).waitFor();
    await shot(page, name("popover"));
    await page.keyboard.press("Escape");
    await page.getByRole("radio", { name: "Table" }).click();
    await page.getByRole("table", { name: "Keyword detail table" }).waitFor();
    await topFivesShown(page);
    expect(await layoutFaults(page)).toEqual([]);
    await shot(page, name("table"));
    await nav(page, "Keywords").click();
    await page.getByRole("table", { name: "Keywords" }).waitFor();
    expect(await layoutFaults(page)).toEqual([]);
    await shot(page, name("keywords"));
    await nav(page, "Apps").click();
    await page.getByRole("region", { name: "Wellness" }).waitFor();
    expect(await layoutFaults(page)).toEqual([]);
    await shot(page, name("apps"));
    await page.getByRole("button", { name: "Add app" }).first().click();
    await page.getByRole("dialog", { name: "Add to App Store" }).getByLabel("Search the App Store").fill("sleep");
    await page.getByRole("list", { name: "Search results" }).waitFor();
    await shot(page, name("add-app"));
    await page.close();
  });
});

describe("the keyword details beside their cell", () => {
  test.each<[string, "pinned" | "keys"]>([
    ["pinned, Run check clicked", "pinned"],
    ["Run check pressed from the keyboard", "keys"],
  ])("a check's job line and refreshes, and a scroll of the grid, leave them open beside it (%s)", async (_name, how) => {
    const page = await h.open("?demo=ready", LARGE, "light");
    const grid = page.getByRole("grid", { name: "Rankings heatmap" });
    // The first row, where a line above the grid moves the cell and the
    // details, level with it, have to move along.
    await grid.getByRole("gridcell", { name: /^[^:]+ in GB:/ }).first().click();
    const details = page.getByRole("dialog", { name: / in United Kingdom$/ });
    await details.getByRole("img", { name: /days/ }).waitFor();
    await expect.poll(() => besideItsCell(page)).toBe("beside");
    const run = page.getByRole("button", { name: "Run check" });
    await checkRuns(page, async () => {
      if (how === "pinned") {
        await details.getByRole("button", { name: "Pin details" }).click();
        await run.click();
      } else {
        await run.focus();
        await page.keyboard.press("Enter");
      }
      await main(page).locator(".jobStatus").waitFor();
      await expect.poll(() => besideItsCell(page)).toBe("beside");
    });
    await expect.poll(() => besideItsCell(page)).toBe("beside");
    // Nothing draws again while the grid scrolls under the pointer.
    const scroller = main(page).locator(".heatScroll");
    const box = (await scroller.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(240, 0);
    await expect.poll(() => scroller.evaluate((el) => el.scrollLeft)).toBeGreaterThan(0);
    await expect.poll(() => besideItsCell(page)).toBe("beside");
    expect(await layoutFaults(page)).toEqual([]);
    await shot(page, `rankings-popover-followed-${how}-light-1360x860`);
    await page.close();
  });

  test("pinned details close with their cell, when its market leaves the grid", async () => {
    const page = await h.open("?demo=ready", SMALL, "dark");
    const grid = page.getByRole("grid", { name: "Rankings heatmap" });
    await grid.getByRole("gridcell", { name: /^[^:]+ in GB:/ }).first().click();
    const details = page.getByRole("dialog", { name: / in United Kingdom$/ });
    await details.getByRole("button", { name: "Pin details" }).click();
    await page.getByRole("button", { name: /^United States .*Show only this market/ }).click();
    await expect.poll(() => grid.getByRole("gridcell", { name: / in GB:/ }).count()).toBe(0);
    await details.waitFor({ state: "detached" });
    await page.close();
  });
});

describe("keyword import", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("a dropped file is previewed from its content, imported only through the file picker, and another picked file is previewed first (%s at %o)", async (scheme, size) => {
    const page = await h.open("?demo=ready", size, scheme);
    await nav(page, "Keywords").click();
    await page.getByRole("button", { name: "Import keywords" }).click();
    const dialog = page.getByRole("dialog", { name: "Import keywords into Tidepool: Sleep Sounds" });
    await dialog.getByTestId("import-file").setInputFiles({
      name: "mine.csv",
      mimeType: "text/csv",
      buffer: Buffer.from("keyword\nnight rain\nthunder sleep\n"),
    });
    await dialog.getByText("2 rows · 2 keywords").waitFor();
    await shot(page, `import-dropped-${scheme}-${size.width}x${size.height}`);
    // The picker answers another file than the dropped one: it is previewed
    // in its place and imported only by the next press.
    await dialog.getByRole("button", { name: "Import 2 keywords" }).click();
    await dialog.getByText("4 rows · 4 keywords").waitFor();
    await expect.poll(() => dialog.getByText("keywords.csv", { exact: true }).count()).toBe(1);
    expect(await page.getByText(/^Importing /).count()).toBe(0);
    await dialog.getByRole("button", { name: "Import 4 keywords" }).click();
    await expect.poll(() => toastsSeen(page)).toContain("Importing keywords.csv into Tidepool: Sleep Sounds");
    await expect.poll(() => page.getByText(/Importing mine\.csv/).count()).toBe(0);
    await page.close();
  });
});

describe("heat map keys", () => {
  test("arrow keys move the one tab stop and Enter opens the details with the focus inside", async () => {
    const page = await h.open("?demo=ready", LARGE, "light");
    const grid = page.getByRole("grid", { name: "Rankings heatmap" });
    await grid.waitFor();
    await expect.poll(() => grid.locator('[role="gridcell"][tabindex="0"]').count()).toBe(1);
    await grid.getByRole("gridcell").first().focus();
    const at = () => page.evaluate(() => [document.activeElement?.getAttribute("data-r"), document.activeElement?.getAttribute("data-c")]);
    await page.keyboard.press("ArrowRight");
    expect(await at()).toEqual(["0", "1"]);
    await page.keyboard.press("PageDown");
    expect(await at()).toEqual(["5", "1"]);
    await page.keyboard.press("Control+End");
    expect(await at()).toEqual(["12", "23"]);
    await page.keyboard.press("Enter");
    await page.getByRole("img", { name: /days/ }).waitFor();
    expect(await page.evaluate(() => document.activeElement?.closest(".popover") !== null)).toBe(true);
    await page.close();
  });
});
