import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const main = (page: Page) => page.locator("#main");
const openAnalytics = (page: Page) => page.getByRole("button", { name: "Store analytics", exact: true }).click();

describe("store analytics", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", LARGE],
    ["light", SMALL],
    ["dark", SMALL],
  ])("an App Store app shows its traffic, trend, sources, countries and keywords (%s, %o)", async (scheme, size) => {
    const page = await frame(await h.open("?demo=ready", size, scheme));
    await openAnalytics(page);
    const tiles = main(page).getByRole("group");
    await expect.poll(() => tiles.count()).toBe(4);
    await expect.poll(() => tiles.first().getAttribute("aria-label")).toBe("Impressions");
    await expect.poll(() => main(page).getByRole("group", { name: "Downloads" }).textContent()).toContain("vs previous period");
    const chart = main(page).getByRole("img", { name: /per day over/ });
    await expect.poll(() => chart.getAttribute("aria-label")).toMatch(/^Downloads per day over 30 days; best day \d{4}-\d\d-\d\d with \d+$/);
    await expect.poll(() => main(page).getByRole("region", { name: "Downloads by source" }).getByRole("row").count()).toBe(5);
    await expect.poll(() => main(page).getByRole("region", { name: "Conversion by country" }).textContent()).toContain("United Kingdom");
    await main(page).getByRole("table", { name: "Keyword trend" }).waitFor();
    await expect.poll(() => page.locator("#main .pageLead").textContent()).toMatch(/^App Store Connect reports · updated/);
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
    await shot(page, `analytics-apple-${scheme}-${size.width}x${size.height}`);

    // Another period reads another reply.
    await main(page).getByRole("radio", { name: "7 days" }).click();
    await expect.poll(() => chart.getAttribute("aria-label")).toContain("over 7 days");
    await page.close();
  });

  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("a Google Play app connects its reports bucket first (%s, %o)", async (scheme, size) => {
    const page = await frame(await h.open("?demo=ready", size, scheme));
    await page.getByRole("radio", { name: "Google Play" }).click();
    await openAnalytics(page);
    const form = main(page).getByRole("form", { name: "Play Console reports bucket" });
    await form.waitFor();
    const connect = form.getByRole("button", { name: "Connect reports" });
    await expect.poll(() => connect.isDisabled()).toBe(true);
    await shot(page, `analytics-bucket-${scheme}-${size.width}x${size.height}`);

    await form.getByLabel("Cloud Storage URI").fill("gs://my-own-bucket");
    await connect.click();
    // The engine's reason, where the bucket is typed.
    await expect.poll(() => form.getByRole("alert").textContent()).toBe("That isn't a Play Console reports bucket (gs://pubsite_prod_rev_\u2026).");
    await expect.poll(() => page.locator(".toaster").getByRole("alert").count()).toBe(0);

    await form.getByLabel("Cloud Storage URI").fill("gs://pubsite_prod_rev_0123456789");
    await connect.click();
    const tiles = main(page).getByRole("group");
    await expect.poll(() => tiles.count()).toBe(3);
    await expect.poll(() => tiles.first().getAttribute("aria-label")).toBe("Store listing visitors");
    await main(page).getByText("Google Play's report exports have no impressions or traffic sources.").waitFor();
    await expect.poll(() => main(page).getByRole("region", { name: "Downloads by source" }).count()).toBe(0);
    await shot(page, `analytics-google-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });

  test("an app that is not yours says where analytics come from", async () => {
    const page = await frame(await h.open("?demo=ready"));
    await page.getByRole("navigation", { name: "App Store apps" }).getByRole("button", { name: "Driftwood Sleep" }).click();
    await openAnalytics(page);
    await main(page).getByRole("heading", { name: "No console data for this app" }).waitFor();
    await main(page).getByRole("button", { name: "Connect a console" }).click();
    await page.getByRole("navigation", { name: "Settings sections" }).waitFor();
    await page.close();
  });
});
