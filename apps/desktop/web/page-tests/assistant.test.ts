import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const panel = (page: Page) => page.getByRole("dialog", { name: "Assistant" });
const composer = (page: Page) => panel(page).getByRole("textbox", { name: "Message the assistant" });
const options = (page: Page) => panel(page).getByRole("listbox", { name: "Commands" }).getByRole("option");

async function openAssistant(size: Size = LARGE, scheme: Scheme = "light") {
  const page = await frame(await h.open("?demo=ready", size, scheme));
  await page.keyboard.press("Control+j");
  await composer(page).waitFor();
  return page;
}

describe("assistant panel", () => {
  test("the composer lists the commands, moves its highlight around and completes one", async () => {
    const page = await openAssistant();
    await composer(page).fill("/");
    await expect.poll(() => options(page).count()).toBe(7);
    await page.keyboard.press("ArrowUp");
    await expect.poll(() => options(page).last().getAttribute("aria-selected")).toBe("true");
    await page.keyboard.press("Escape");
    await expect.poll(() => options(page).count()).toBe(0);
    await expect.poll(() => panel(page).count()).toBe(1);
    await composer(page).fill("/cle");
    await expect.poll(() => options(page).count()).toBe(1);
    await page.keyboard.press("Enter");
    await expect.poll(() => composer(page).inputValue()).toBe("/clean ");
    await page.close();
  });

  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", LARGE],
    ["light", SMALL],
    ["dark", SMALL],
  ])("a reply proposes changes, leaving the destructive ones unticked (%s, %o)", async (scheme, size) => {
    const page = await openAssistant(size, scheme);
    await shot(page, `assistant-empty-${scheme}-${size.width}x${size.height}`);
    await composer(page).fill("/clean");
    await page.keyboard.press("Enter");
    const group = panel(page).getByRole("group", { name: "Proposed changes" });
    await group.waitFor();
    await expect.poll(() => group.getByRole("checkbox", { checked: true }).count()).toBe(0);
    await expect.poll(() => group.getByText("2 changes hide or remove data. Tick to include.").count()).toBe(1);
    await group.getByRole("checkbox").first().check();
    await group.getByRole("button", { name: "Apply selected (1)" }).click();
    await expect.poll(() => group.getByText("Applied").count()).toBe(1);
    await shot(page, `assistant-changes-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });

  test("a change that can no longer be applied says why", async () => {
    const page = await openAssistant();
    const groups = panel(page).getByRole("group", { name: "Proposed changes" });
    for (let n = 1; n <= 2; n++) {
      await composer(page).fill("/clean");
      await page.keyboard.press("Enter");
      await expect.poll(() => groups.count()).toBe(n);
    }
    // Both replies propose removing the same keyword: the second comes too late.
    const removeIn = async (group: ReturnType<typeof groups.first>) => {
      await group.getByRole("checkbox", { name: /^Select: Remove / }).check();
      await group.getByRole("button", { name: "Apply selected (1)" }).click();
    };
    await removeIn(groups.first());
    await expect.poll(() => groups.first().locator('[data-status="applied"]').count()).toBe(1);
    await removeIn(groups.last());
    const failed = groups.last().locator('[data-status="failed"]');
    await expect.poll(() => failed.textContent()).toContain("That keyword no longer exists.");
    await failed.scrollIntoViewIfNeeded();
    await shot(page, "assistant-change-failed");
    await page.close();
  });
});
