import { execFileSync } from "node:child_process";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { textContrasts, type TextContrast } from "./axe";
import { frame, LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const nav = (page: Page, name: string) => page.getByRole("navigation", { name: "Main" }).getByRole("button", { name });
const grid = (page: Page) => page.getByRole("grid", { name: "Rankings heatmap" });

// For each element of `selector`: the contrast of the colour that draws it
// (its outline ring, else its border) against the first painted background
// behind it. Colours are read back through a canvas, so any CSS colour form
// counts.
const markContrasts = (page: Page, selector: string) =>
  page.evaluate((selector) => {
    const ink = document.createElement("canvas").getContext("2d", { willReadFrequently: true })!;
    const rgb = (colour: string) => {
      ink.clearRect(0, 0, 1, 1);
      ink.fillStyle = colour;
      ink.fillRect(0, 0, 1, 1);
      return [...ink.getImageData(0, 0, 1, 1).data];
    };
    const lum = (c: number[]) =>
      c.slice(0, 3).reduce((sum, v, i) => {
        const s = v / 255;
        return sum + [0.2126, 0.7152, 0.0722][i] * (s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4);
      }, 0);
    const behind = (el: Element) => {
      for (let up = el.parentElement; up; up = up.parentElement) {
        const colour = rgb(getComputedStyle(up).backgroundColor);
        if (colour[3] === 255) return colour;
      }
      return rgb(getComputedStyle(document.body).backgroundColor);
    };
    return [...document.querySelectorAll(selector)].map((el) => {
      const style = getComputedStyle(el);
      const ring = /(rgba?\([^)]*\)|color\([^)]*\))[^,]*inset\s*$/.exec(style.boxShadow)?.[1];
      const [a, b] = [lum(rgb(ring ?? style.borderTopColor)), lum(behind(el))].sort((x, y) => y - x);
      return { mark: el.className, contrast: Math.round(((a + 0.05) / (b + 0.05)) * 100) / 100 };
    });
  }, selector);

describe("marks in both schemes", () => {
  test.each<Scheme>(["light", "dark"])("unchecked cells and the legend's swatches stand out 3:1 (%s)", async (scheme) => {
    const page = await frame(await h.open("?demo=ready", LARGE, scheme));
    await page.getByRole("navigation", { name: "App Store apps" }).getByRole("button", { name: "Habit tracker for ADHD" }).click();
    await grid(page).locator(".heatCell.unchecked").first().waitFor();
    const marks = [...(await markContrasts(page, ".heatCell.unchecked")), ...(await markContrasts(page, ".legend .swatch"))];
    expect(marks.length).toBeGreaterThan(4);
    expect(marks.filter((m) => m.contrast < 3)).toEqual([]);
    await shot(page, `unchecked-${scheme}-1360x860`);
    await page.close();
  });

  test("the potential bars of the tracked markets are filled", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "dark"));
    await nav(page, "Apps").click();
    await page.getByRole("button", { name: "More actions for Tidepool: Sleep Sounds" }).click();
    await page.getByRole("menuitem", { name: "Edit details and markets" }).click();
    const table = page.getByRole("table", { name: "Markets this app tracks" });
    await table.waitFor();
    // The rows come with the project's markets: wait for them before measuring.
    await expect.poll(() => table.locator(".meterFill").count()).toBeGreaterThan(3);
    const fills = await table.locator(".meterFill").evaluateAll((bars) =>
      bars.map((bar) => ({ width: bar.getBoundingClientRect().width, colour: getComputedStyle(bar).backgroundColor })),
    );
    expect(fills.length).toBeGreaterThan(3);
    expect(fills.filter((f) => f.width === 0 || f.colour === "rgba(0, 0, 0, 0)")).toEqual([]);
    await expect.poll(() => table.getByRole("img", { name: /^Potential: \d+\.\d$/ }).count()).toBe(fills.length);
    await table.scrollIntoViewIfNeeded();
    await shot(page, "tracked-markets-dark-1360x860");
    await page.close();
  });
});

// Small text needs 4.5:1 against what is drawn behind it.
const tooFaint = (found: TextContrast[]) => found.filter((t) => t.ratio < t.expected || t.expected < 4.5);

describe("small text in both schemes", () => {
  test.each<Scheme>(["light", "dark"])(
    "rank-change marks, read alerts and the comparison's unchanged fields hold 4.5:1 (%s)",
    async (scheme) => {
      const page = await frame(await h.open("?demo=ready", LARGE, scheme));
      await grid(page).locator(".delta").first().waitFor();
      const marks = await textContrasts(page, ".heatCell .delta, .heatCell.faded .zone");
      // "new" and "out" are drawn as the moves up and down are.
      expect(marks.length).toBeGreaterThan(2);
      expect(tooFaint(marks)).toEqual([]);
      await shot(page, `rank-marks-${scheme}-1360x860`);

      await page.locator(".sidebar").getByRole("button", { name: /^Rank alerts/ }).click();
      await page.getByRole("button", { name: "Mark all read" }).click();
      await expect.poll(() => page.locator('.alertRow[data-read="false"]').count()).toBe(0);
      const rows = await textContrasts(page, '.alertRow[data-read="true"], .alertRow[data-read="true"] *');
      expect(rows.length).toBeGreaterThan(4);
      expect(tooFaint(rows)).toEqual([]);
      await shot(page, `alerts-read-${scheme}-1360x860`);

      await page.locator(".sidebar").getByRole("button", { name: /^Listing studio/ }).click();
      await page.getByRole("region", { name: "Draft new options" }).getByRole("button", { name: "Draft options" }).click();
      await page.getByRole("region", { name: "Listing options" }).getByRole("radio", { name: "Compare" }).click();
      const same = page.getByRole("table", { name: "Field differences" }).locator(".fieldDiffSame");
      await same.first().waitFor();
      const fields = await textContrasts(page, ".fieldDiffSame, .fieldDiffSame *");
      expect(fields.map((f) => f.text)).toContain("same");
      expect(tooFaint(fields)).toEqual([]);
      await same.first().scrollIntoViewIfNeeded();
      await shot(page, `compare-same-${scheme}-1360x860`);
      await page.close();
    },
    120_000,
  );
});

describe("the theme", () => {
  // The saved theme is the other one than the system's, so only the saved
  // one can have painted the page.
  test.each<[Scheme, string]>([
    ["light", "rgb(252, 252, 252)"],
    ["dark", "rgb(32, 33, 36)"],
  ])("until its scripts have loaded the window says it is starting, in the saved theme (%s)", async (saved, background) => {
    const page = await h.open(
      "?demo=ready",
      LARGE,
      saved === "dark" ? "light" : "dark",
      saved === "dark" ? () => localStorage.setItem("vantorium.theme", "dark") : () => localStorage.setItem("vantorium.theme", "light"),
      // The page's scripts do nothing: what shows is the page shell alone.
      async (page) => {
        await page.route(/\/assets\/.*\.js$/, (route) => route.fulfill({ contentType: "text/javascript", body: "" }));
      },
    );
    await page.getByRole("status", { name: "Starting Vantorium" }).waitFor();
    await page.getByRole("img", { name: "Vantorium" }).waitFor();
    await expect.poll(() => page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe(background);
    await shot(page, `starting-${saved}-1360x860`);
    await page.close();
  });

  test("a dark theme chosen before is there from the first frame of the next start", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "light"));
    await page.keyboard.press("Control+k");
    await page.keyboard.type("dark theme");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.documentElement.dataset.theme === "dark");
    // What the first frame is painted with, read in the frame's own callback.
    await page.addInitScript(() => {
      requestAnimationFrame(() => {
        const w = window as unknown as { __firstFrame: unknown };
        w.__firstFrame = { theme: document.documentElement.dataset.theme ?? null, scheme: getComputedStyle(document.documentElement).colorScheme };
      });
    });
    await page.reload();
    await page.waitForFunction(() => "__firstFrame" in window);
    expect(await page.evaluate(() => (window as unknown as { __firstFrame: unknown }).__firstFrame)).toEqual({ theme: "dark", scheme: "dark" });
    await page.close();
  });
});

describe("controls and text", () => {
  test("a pressed toggle looks pressed", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "light"));
    await page.getByRole("button", { name: "Add app" }).first().click();
    const box = page.getByRole("dialog", { name: "Add to App Store" });
    await box.getByRole("button", { name: "Change markets" }).click();
    const toggle = box.locator("button[aria-pressed]").first();
    const look = () => toggle.evaluate((el) => [el.getAttribute("aria-pressed"), getComputedStyle(el).backgroundColor, getComputedStyle(el).color]);
    const first = await look();
    await toggle.click();
    // The colours ease in: wait for the pressed look to settle, not its first frame.
    await expect.poll(async () => (await look())[0]).not.toBe(first[0]);
    await expect.poll(async () => (await look())[1]).not.toBe(first[1]);
    await expect.poll(async () => (await look())[2]).not.toBe(first[2]);
    await page.close();
  });

  test("shortcut hints name the Ctrl key and the font stack names a font this desktop has", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "light"));
    const hints = await page.locator(".navKeys, .kbd").allTextContents();
    expect(hints.length).toBeGreaterThan(5);
    expect(hints.filter((hint) => !/^Ctrl\+\S$/.test(hint))).toEqual([]);
    expect(await page.evaluate(() => document.body.innerText.includes("\u2318"))).toBe(false);
    const stack = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
    const named = stack.split(",").map((family) => family.trim().replace(/^"|"$/g, ""));
    const installed = new Set(execFileSync("fc-list", [":", "family"], { encoding: "utf8" }).split(/[\n,]/).map((f) => f.trim()));
    expect(named.filter((family) => installed.has(family))).not.toEqual([]);
    await page.close();
  });

  // Whole market columns in the grid's view, the keyword column's width left out.
  const wholeMarkets = (page: Page) =>
    page.locator(".heatScroll").evaluate((scroll) => {
      const view = scroll.getBoundingClientRect();
      const left = scroll.querySelector(".heatCorner")!.getBoundingClientRect().right;
      return [...scroll.querySelectorAll(".heatMarket")].filter((m) => {
        const box = m.getBoundingClientRect();
        return box.left >= left - 1 && box.right <= view.right + 1;
      }).length;
    });

  const rankAlone = () => localStorage.setItem("vantorium.grid.metrics", '["rank"]');
  test.each<[string, Size, Scheme, (() => void) | undefined, boolean, number]>([
    ["four metrics at 1360", LARGE, "light", undefined, false, 4],
    ["rank alone at 1360", LARGE, "dark", rankAlone, true, 6],
    ["four metrics at 1024", SMALL, "dark", undefined, false, 2],
  ])("with %s the competitors panel opens by itself only beside whole markets, and its tabs are whole", async (name, size, scheme, before, opens, markets) => {
    const page = await frame(await h.open("?demo=ready", size, scheme, before));
    await grid(page).waitFor();
    const panel = page.getByRole("region", { name: "Competitors" });
    const show = page.getByRole("button", { name: "Show competitors" });
    await expect.poll(() => (opens ? panel : show).count()).toBe(1);
    await expect.poll(() => (opens ? show : panel).count()).toBe(0);
    await expect.poll(() => wholeMarkets(page)).toBeGreaterThanOrEqual(markets);
    const shotName = `${name.replaceAll(" ", "-")}-${scheme}-${size.width}x${size.height}`;
    await shot(page, `grid-room-${shotName}`);
    if (!opens) await show.click();
    const tabs = panel.getByRole("tablist", { name: "Competitor view" });
    await tabs.waitFor();
    const cut = await tabs.getByRole("tab").evaluateAll((all) =>
      all.filter((t) => t.scrollWidth > t.clientWidth || t.getBoundingClientRect().right > t.parentElement!.getBoundingClientRect().right + 0.5).map((t) => t.textContent),
    );
    expect(cut).toEqual([]);
    await shot(page, `competitors-${shotName}`);
    await page.close();
  });

  test("with a few markets shown the keyword column keeps its width and the markets follow it", async () => {
    const page = await frame(await h.open("?demo=ready", LARGE, "light", rankAlone));
    await grid(page).waitFor();
    await page.getByRole("button", { name: /^Markets \d+\/\d+$/ }).click();
    await page.getByRole("dialog", { name: "Markets shown in the grid" }).getByRole("button", { name: "Top 5 by potential" }).click();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.locator(".heatMarket").count()).toBe(5);
    const [corner, market] = await page.evaluate(() =>
      [".heatCorner", ".heatMarket"].map((selector) => document.querySelector(selector)!.getBoundingClientRect()),
    );
    // The keyword column's own width; the room the markets leave stays empty at the right.
    expect(corner.width).toBeLessThan(200);
    expect(Math.abs(market.left - corner.right)).toBeLessThan(2);
    await shot(page, "grid-few-markets-light-1360x860");
    await page.close();
  });
});
