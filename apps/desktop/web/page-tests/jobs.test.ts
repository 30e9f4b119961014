import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const RAW = "Could not resolve host";
// The demo's jobs run on the page's own timers, a tick per unit: on a loaded
// machine they end much later than their few seconds, so what waits for one
// to end has room for that, and so has its test.
const JOB_WAIT = { timeout: 120_000 };
const JOB_TEST = 180_000;
const subtitle = (page: Page) => page.locator("#main .pageLead").textContent();

// The page as a person sees it: no engine or library words outside a
// closed "Details" disclosure.
const rawWordsShown = (page: Page) =>
  page.evaluate(
    (raw) =>
      [...document.querySelectorAll<HTMLElement>("body *")]
        .filter((el) => el.children.length === 0 && el.textContent?.includes(raw) && el.checkVisibility())
        .map((el) => el.textContent),
    RAW,
  );

describe("failed jobs on a computer without internet", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("a failed check says so where it ran, in a toast and in the jobs list (%s, %o)", async (scheme, size) => {
    const page = await frame(await h.open("?demo=ready&offline", size, scheme));
    await page.getByRole("grid", { name: "Rankings heatmap" }).waitFor();
    const checkedBefore = await subtitle(page);
    await page.getByRole("button", { name: "Run check" }).click();

    // The toast first: it leaves after its lifetime, the line stays.
    const toast = page.locator(".toaster").getByRole("alert").filter({ hasText: "failed" });
    await toast.waitFor(JOB_WAIT);
    await expect.poll(() => toast.getByRole("button", { name: "Retry" }).isVisible()).toBe(true);
    const line = page.locator("#main").getByRole("alert").filter({ hasText: "failed" });
    await line.waitFor();
    await expect.poll(() => line.textContent()).toContain("Check that this computer is online");
    // A check that checked nothing does not move the "checked" time.
    expect(await subtitle(page)).toBe(checkedBefore);
    expect(await rawWordsShown(page)).toEqual([]);
    await shot(page, `job-failed-line-${scheme}-${size.width}x${size.height}`);

    await page.getByRole("button", { name: "Jobs", exact: true }).click();
    const finished = page.getByRole("region", { name: "Finished" });
    const item = finished.getByRole("listitem").first();
    await expect.poll(() => item.textContent()).toContain("Failed");
    await expect.poll(() => item.textContent()).toContain("The rank check didn't finish");
    // Every unit was counted before it failed: a bar would read as done.
    await expect.poll(() => item.getByRole("progressbar").count()).toBe(0);
    await item.getByText("Details").click();
    await expect.poll(() => item.locator(".errorDetails code").textContent()).toContain(RAW);
    await expect.poll(() => item.getByRole("button", { name: /^Retry / }).isVisible()).toBe(true);
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
    await shot(page, `jobs-failed-${scheme}-${size.width}x${size.height}`);

    // Closing the line keeps the job in the list.
    await page.getByRole("button", { name: "Rankings", exact: true }).click();
    await line.getByRole("button", { name: "Close" }).click();
    await line.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Jobs", exact: true }).click();
    await expect.poll(() => finished.getByRole("listitem").count()).toBe(1);
    await page.close();
  }, JOB_TEST);

  test("searching the store says plainly that it can't be reached", async () => {
    const page = await frame(await h.open("?demo=ready&offline"));
    await page.getByRole("button", { name: "Add app" }).first().click();
    await page.keyboard.type("sleep sounds");
    const note = page.getByRole("dialog").getByRole("alert");
    await note.waitFor();
    await expect.poll(() => note.textContent()).toContain("The App Store couldn't be reached. Check your internet connection");
    expect(await rawWordsShown(page)).toEqual([]);
    await shot(page, "add-app-offline");
    await page.close();
  });

  test("an app added offline says its set-up failed, where it opens and in the apps list, with a retry", async () => {
    const page = await frame(await h.open("?demo=ready&offline"));
    await page.getByRole("button", { name: "Add app" }).first().click();
    const box = page.getByRole("dialog");
    await box.getByRole("tab", { name: "Paste link" }).click();
    await box.getByLabel("Store link or app ID").fill("https://apps.apple.com/us/app/id6440000001");
    await box.getByRole("button", { name: "Add app" }).click();
    const line = page.locator("#main").getByRole("alert").filter({ hasText: "failed" });
    await line.waitFor(JOB_WAIT);
    await expect.poll(() => line.textContent()).toContain("couldn't be loaded from the store");
    await expect.poll(() => line.getByRole("button", { name: /^Retry / }).isVisible()).toBe(true);
    await page.getByRole("button", { name: "Apps", exact: true }).click();
    const row = page.locator("li.appRow").filter({ has: page.getByRole("button", { name: /^Open 6440000001 / }) });
    await expect.poll(() => row.getByText("Set-up failed").isVisible()).toBe(true);
    await expect.poll(() => row.getByRole("button", { name: "Retry the set-up of 6440000001" }).isVisible()).toBe(true);
    await shot(page, "apps-setup-failed");
    await page.close();
  }, JOB_TEST);
});

describe("an error toast the user reads", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("stays while its details are open, the pointer is on it or the focus is in it (%s, %o)", async (scheme, size) => {
    const page = await frame(await h.open("?demo=ready&offline", size, scheme, undefined, (p) => p.clock.install()));
    await page.getByRole("grid", { name: "Rankings heatmap" }).waitFor();
    // From here the page's time moves only when the test moves it, so the
    // toast cannot come and go before the test looks, however slow the
    // machine. The second ahead can pass before the pause lands; then the
    // pause is asked again from the page's new now.
    for (;;) {
      const now = await page.evaluate(() => Date.now());
      const paused = await page.clock.pauseAt(now + 1000).then(
        () => true,
        (e: unknown) => {
          if (String(e).includes("to the past")) return false;
          throw e;
        },
      );
      if (paused) break;
    }
    await page.getByRole("button", { name: "Run check" }).click();
    const toast = page.locator(".toaster").getByRole("alert").filter({ hasText: "failed" });
    await expect
      .poll(async () => {
        await page.clock.runFor(1000);
        return toast.count();
      }, JOB_WAIT)
      .toBe(1);
    const shown = () => toast.count();
    const pointerAway = () => page.mouse.move(1, 1);
    const blur = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());

    await toast.getByText("Details").click();
    await expect.poll(() => toast.locator(".errorDetails code").textContent()).toContain(RAW);
    await shot(page, `toast-details-${scheme}-${size.width}x${size.height}`);
    await pointerAway();
    await blur();
    await page.clock.fastForward(60_000);
    await expect.poll(shown).toBe(1);

    await toast.hover();
    await toast.locator("details").evaluate(
      (details: HTMLDetailsElement) =>
        new Promise((closed) => {
          details.addEventListener("toggle", closed, { once: true });
          details.open = false;
        }),
    );
    await page.clock.fastForward(60_000);
    await expect.poll(shown).toBe(1);

    await toast.locator("summary").focus();
    await pointerAway();
    await page.clock.fastForward(60_000);
    await expect.poll(shown).toBe(1);

    // Let go, it gets its whole lifetime again.
    await blur();
    await page.clock.fastForward(6_900);
    await expect.poll(shown).toBe(1);
    await page.clock.fastForward(200);
    await expect.poll(shown).toBe(0);
    await page.close();
  }, JOB_TEST);
});

describe("the jobs list", () => {
  test("without jobs it says nothing is running; a finished job stands finished without a retry", async () => {
    const page = await frame(await h.open("?demo=ready"));
    await page.getByRole("button", { name: "Jobs", exact: true }).click();
    await page.getByRole("heading", { name: "Nothing running" }).waitFor();
    await page.getByRole("button", { name: "Rankings", exact: true }).click();
    await page.getByRole("button", { name: "Run check" }).click();
    // While the check runs the button carries its count ("Jobs 1").
    await page.getByRole("button", { name: /^Jobs( |$)/ }).click();
    await page.getByRole("region", { name: "Finished" }).getByText(/^Done · /).waitFor(JOB_WAIT);
    await expect.poll(() => page.getByRole("region", { name: "Finished" }).getByRole("button", { name: /^Retry/ }).count()).toBe(0);
    await page.close();
  }, JOB_TEST);
});
