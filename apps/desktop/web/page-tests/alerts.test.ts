import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";
import { toastsSeen } from "./toasts";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const main = (page: Page) => page.locator("#main");
const rows = (page: Page) => main(page).locator(".alertRow");
const lead = (page: Page) => main(page).locator(".pageLead");

async function openAlerts(size: Size = LARGE, scheme: Scheme = "light"): Promise<Page> {
  const page = await frame(await h.open("?demo=ready", size, scheme));
  await page.locator(".sidebar").getByRole("button", { name: /^Rank alerts/ }).click();
  await main(page).getByRole("heading", { level: 1, name: "Rank alerts" }).waitFor();
  return page;
}

describe("the rank alerts view", () => {
  test.each<[Size, Scheme]>([
    [LARGE, "light"],
    [LARGE, "dark"],
    [SMALL, "light"],
    [SMALL, "dark"],
  ])("lists the alerts by day, newest first, and fits (%o, %s)", async (size, scheme) => {
    const page = await openAlerts(size, scheme);
    await expect.poll(() => rows(page).count()).toBe(6);
    await expect.poll(() => lead(page).textContent()).toBe("3 unread. Alerts fire when a phrase moves past your threshold after a check.");
    const first = rows(page).first();
    // The hidden words after the move are a box of their own, so the name
    // has a space before their comma.
    await main(page).getByRole("button", { name: /^white noise in US: .*14 to 6 ?, entered the top 10, unread/ }).waitFor();
    await expect.poll(() => first.textContent()).toMatch(/^white noise in US: .*14 to 6, entered the top 10, unread/);
    await expect.poll(() => first.textContent()).toContain("Tidepool");
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
    await shot(page, `alerts-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });

  test("filters, marks all read and clears only on the second click", async () => {
    const page = await openAlerts();
    const show = main(page).getByRole("radiogroup", { name: "Show" });
    await show.getByRole("radio", { name: "Drops" }).click();
    // 3 to 11 leaves the top 10; 8 to unranked falls out.
    await expect.poll(() => rows(page).count()).toBe(2);
    await show.getByRole("radio", { name: "Top 3 / 10" }).click();
    await expect.poll(() => rows(page).count()).toBe(4);
    await show.getByRole("radio", { name: "Unread" }).click();
    await expect.poll(() => rows(page).count()).toBe(3);

    await main(page).getByRole("button", { name: "Mark all read" }).click();
    await main(page).getByRole("heading", { name: "Nothing matches this filter" }).waitFor();
    await expect.poll(() => lead(page).textContent()).toBe("Alerts fire when a phrase moves past your threshold after a check.");
    await expect.poll(() => main(page).getByRole("button", { name: "Mark all read" }).isDisabled()).toBe(true);
    await shot(page, "alerts-filter-empty");

    const clear = main(page).getByRole("button", { name: /^Clear/ });
    await clear.click();
    await expect.poll(() => clear.textContent()).toBe("Clear all alerts?");
    await show.getByRole("radio", { name: "All" }).click();
    await expect.poll(() => clear.textContent()).toBe("Clear");
    await expect.poll(() => rows(page).count()).toBe(6);
    await clear.click();
    await clear.click();
    await main(page).getByRole("heading", { name: "No rank moves yet" }).waitFor();
    await expect.poll(() => clear.isDisabled()).toBe(true);
    await page.close();
  });

  test("opening an alert marks it read and shows its app's rankings", async () => {
    const page = await openAlerts();
    await rows(page).first().click();
    await page.getByRole("grid", { name: "Rankings heatmap" }).waitFor();
    await expect.poll(() => page.locator(".pickerName").first().textContent()).toContain("Tidepool");
    await page.locator(".sidebar").getByRole("button", { name: /^Rank alerts/ }).click();
    await expect.poll(() => rows(page).first().textContent()).toMatch(/^white noise in US: .*14 to 6, entered the top 10(?!, unread)/);
    await page.close();
  });

  test("Alert settings opens Checks and alerts", async () => {
    const page = await openAlerts();
    await main(page).getByRole("button", { name: "Alert settings" }).click();
    await page.getByRole("region", { name: "Deliver alerts" }).waitFor();
    await page.close();
  });
});

describe("alert delivery in Settings", () => {
  const delivery = (page: Page) => page.getByRole("region", { name: "Deliver alerts" });
  const button = (page: Page, name: string) => delivery(page).getByRole("button", { name });
  const webhook = (page: Page) => delivery(page).getByRole("textbox", { name: "Slack webhook URL" });
  
  async function openDelivery(size: Size = LARGE, scheme: Scheme = "light"): Promise<Page> {
    const page = await openAlerts(size, scheme);
    await main(page).getByRole("button", { name: "Alert settings" }).click();
    await delivery(page).waitFor();
    return page;
  }

  test("saves a webhook, tests it and removes it", async () => {
    const page = await openDelivery();
    const save = button(page, "Save delivery");
    await expect.poll(() => save.isDisabled()).toBe(true);
    await webhook(page).fill("   ");
    await expect.poll(() => save.isDisabled()).toBe(true);
    await expect.poll(() => button(page, "Send test to Slack").isDisabled()).toBe(true);

    // The engine's reason is shown under the field it is about, not in a toast.
    await webhook(page).fill("https://example.com/hook");
    await save.click();
    const refused = delivery(page).getByRole("alert");
    await expect.poll(() => refused.textContent()).toBe("That isn't a Slack incoming-webhook URL (https://hooks.slack.com/services/\u2026).");
    const refusedId = await refused.getAttribute("id");
    await expect.poll(() => webhook(page).getAttribute("aria-describedby")).toBe(refusedId);
    await expect.poll(() => webhook(page).inputValue()).toBe("https://example.com/hook");
    await shot(page, "settings-delivery-refused");

    await webhook(page).fill("https://hooks.slack.com/services/T0001/B0001/s3cr3t");
    await save.click();
    await expect.poll(() => toastsSeen(page)).toContain("Alert delivery saved");
    await expect.poll(() => refused.count()).toBe(0);
    await expect.poll(() => delivery(page).textContent()).toContain("Connected (hooks.slack.com/\u2026cr3t). Paste a new URL to replace it.");
    await expect.poll(() => webhook(page).inputValue()).toBe("");
    expect(await page.evaluate(() => document.body.innerText.includes("s3cr3t"))).toBe(false);

    await button(page, "Send test to Slack").click();
    await expect.poll(() => toastsSeen(page)).toContain("Test message sent to Slack");
    await shot(page, "settings-delivery-connected");

    await button(page, "Remove Slack").click();
    await expect.poll(() => toastsSeen(page)).toContain("Slack delivery removed");
    await expect.poll(() => delivery(page).textContent()).toContain("It's kept in your system keyring.");
    await expect.poll(() => button(page, "Send test to Slack").isDisabled()).toBe(true);
    await expect.poll(() => button(page, "Remove Slack").count()).toBe(0);
    await page.close();
  });

  test("the email test follows the stored switch, not the unsaved one", async () => {
    const page = await openDelivery();
    const email = delivery(page).getByRole("switch", { name: "Email me rank alerts" });
    await expect.poll(() => delivery(page).textContent()).toContain("you@example.com");
    // With an address to send to, and only then, the section names the inbox.
    await expect.poll(() => delivery(page).locator(".settingsLead").textContent()).toBe(
      "Besides the in-app list and system notifications, send rank alerts to Slack or your inbox.",
    );
    await email.click();
    await expect.poll(() => email.isChecked()).toBe(true);
    await expect.poll(() => button(page, "Send test email").isDisabled()).toBe(true);
    await delivery(page).getByRole("radiogroup", { name: "Alert delivery timing" }).getByRole("radio", { name: "Daily summary" }).click();
    await button(page, "Save delivery").click();
    await expect.poll(() => toastsSeen(page)).toContain("Alert delivery saved");
    await expect.poll(() => button(page, "Send test email").isDisabled()).toBe(false);
    await button(page, "Send test email").click();
    await expect.poll(() => toastsSeen(page)).toContain("Test email sent to you@example.com");
    await expect.poll(() => button(page, "Save delivery").isDisabled()).toBe(true);
    await page.close();
  });

  test.each<[Size, Scheme]>([
    [LARGE, "dark"],
    [SMALL, "light"],
    [SMALL, "dark"],
  ])("fits (%o, %s)", async (size, scheme) => {
    const page = await openDelivery(size, scheme);
    await webhook(page).fill("https://hooks.slack.com/services/T0001/B0001/abcd");
    await delivery(page).scrollIntoViewIfNeeded();
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
    await shot(page, `settings-delivery-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });
});
