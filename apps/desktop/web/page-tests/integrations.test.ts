import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, LOOKS, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

// The first-run setup on a fresh demo, at the step whose title is given.
async function setupStep(size: Size, scheme: Scheme, title: RegExp): Promise<Page> {
  const page = await h.open("", size, scheme);
  const steps = page.getByRole("navigation", { name: "Setup steps" });
  await steps.getByRole("button", { name: title }).click();
  return page;
}

// The popularity step with the Apple Ads form open.
async function appleAdsForm(size: Size, scheme: Scheme) {
  const page = await setupStep(size, scheme, /Real popularity/);
  const apple = page.getByRole("article", { name: "Apple Ads" });
  await apple.getByRole("button", { name: "Connect" }).click();
  return { page, apple, form: page.getByRole("form", { name: "Connect Apple Ads" }) };
}

const wider = (page: Page) => page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);

describe("the AI step of the first-run setup", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("sets a provider up, checks it and puts it in use (%s, %o)", async (scheme, size) => {
    const page = await setupStep(size, scheme, /AI provider/);
    const claude = page.getByRole("article", { name: "Claude Code" });
    await claude.waitFor();
    await expect.poll(() => page.getByRole("article").count()).toBe(4);
    await expect.poll(() => claude.locator(".tag").allTextContents()).toEqual(["Installed 2.4.1", "Not signed in", "Not ready"]);
    // Two installed copies: one option each, the active one chosen.
    const copy = claude.getByRole("combobox", { name: "Claude Code installed copy" });
    await expect.poll(() => copy.locator("option").allTextContents()).toEqual(["2.4.1 · on PATH", "2.3.9 · desktop app"]);
    await expect.poll(() => claude.getByRole("combobox", { name: "Claude Code model" }).count()).toBe(0);
    // A done step shows no command; the one to do shows it with its terminal button.
    await expect.poll(() => claude.getByRole("button", { name: "Open in Terminal: Install the CLI" }).count()).toBe(0);
    await claude.getByRole("button", { name: "Open in Terminal: Sign in with your subscription" }).click();
    await page.getByText('Opened Terminal for "Sign in with your subscription". Choose Check again when it finishes.').waitFor();
    await shot(page, `setup-ai-${scheme}-${size.width}x${size.height}`);
    // The polled status ticks the step off by itself.
    await expect.poll(() => claude.locator(".stepDone").count(), { timeout: 30_000 }).toBe(2);
    await claude.getByRole("button", { name: "Check again" }).click();
    await expect.poll(() => claude.locator(".tag").last().textContent()).toMatch(/^Ready · \d\.\ds reply$/);
    expect(await claude.getByRole("combobox", { name: "Claude Code model" }).inputValue()).toBe("sonnet");
    // The first provider found ready is taken into use; another ready one offers "Use".
    await claude.getByText("In use", { exact: true }).waitFor();
    await expect.poll(() => claude.getByRole("button", { name: "Use Claude Code" }).count()).toBe(0);
    const codex = page.getByRole("article", { name: "Codex" });
    await codex.getByRole("button", { name: "Check again" }).click();
    await expect.poll(() => codex.locator(".stepDone").count()).toBe(1);
    await codex.getByRole("button", { name: "Check again" }).click();
    await codex.getByRole("button", { name: "Use Codex" }).click();
    await codex.getByText("In use", { exact: true }).waitFor();
    expect(await codex.getAttribute("class")).toContain("cardSelected");
    expect(await claude.getAttribute("class")).not.toContain("cardSelected");
    await expect.poll(() => claude.getByRole("button", { name: "Use Claude Code" }).count()).toBe(1);
    // A ready provider that is not in use says so in words.
    await claude.getByText("Not in use", { exact: true }).waitFor();
    expect(await wider(page)).toBe(false);
    await shot(page, `setup-ai-ready-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });
});

describe("the popularity step of the first-run setup", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("keeps one form open, shows the page's checks and connects a CSV (%s, %o)", async (scheme, size) => {
    const { page, apple, form: appleForm } = await appleAdsForm(size, scheme);
    await page.getByLabel("Organization ID").fill("42");
    await appleForm.getByRole("button", { name: "Connect Apple Ads" }).click();
    await expect.poll(() => appleForm.getByRole("alert").textContent()).toBe("Fill in clientId, teamId, keyId.");
    await shot(page, `setup-popularity-apple-${scheme}-${size.width}x${size.height}`);

    const csv = page.getByRole("article", { name: "CSV import" });
    await csv.getByRole("button", { name: "Connect" }).click();
    await expect.poll(() => appleForm.count()).toBe(0);
    await expect.poll(() => apple.getByRole("button", { name: "Connect" }).count()).toBe(1);
    const csvForm = page.getByRole("form", { name: "Import popularity CSV" });
    await csvForm.getByRole("button", { name: "Import" }).click();
    await expect.poll(() => csvForm.getByRole("alert").textContent()).toBe("Drop a CSV file first.");
    const file = csvForm.locator('input[type="file"]');
    await file.setInputFiles({ name: "scores.csv", mimeType: "text/csv", buffer: Buffer.from("word,score\na,1\n") });
    await csvForm.getByText('scores.csv needs a "keyword" column in the first row.').waitFor();
    await file.setInputFiles({ name: "astro.csv", mimeType: "text/csv", buffer: Buffer.from("Keyword,Country,Popularity\nsleep,us,40\nrain,us,30\n\nnoise,gb,20\n") });
    await csvForm.getByText("astro.csv · 3 rows").waitFor();
    await csvForm.getByRole("button", { name: "Import" }).click();
    await csv.getByText("Connected", { exact: true }).waitFor();
    await expect.poll(() => csvForm.count()).toBe(0);
    await expect.poll(() => csv.locator("p.muted").textContent()).toContain("astro.csv · imported just now.");

    await page.getByRole("article", { name: "Google Ads Keyword Planner" }).getByRole("button", { name: "Connect" }).click();
    const googleForm = page.getByRole("form", { name: "Connect Google Ads Keyword Planner" });
    await googleForm.getByRole("button", { name: "Connect Google Ads" }).click();
    await expect.poll(() => googleForm.getByRole("alert").textContent()).toBe("Customer ID is the 10-digit number at the top of Google Ads, like 123-456-7890.");
    expect(await wider(page)).toBe(false);
    await shot(page, `setup-popularity-${scheme}-${size.width}x${size.height}`);
    await csv.getByRole("button", { name: "Disconnect" }).click();
    await csv.getByText("Not connected", { exact: true }).waitFor();
    await page.close();
  });
});

describe("a phrase without popularity", () => {
  test.each(LOOKS)("says to connect a source, then, with a CSV that has no row for it, that the CSV has no figure (%o, %s)", async (size, scheme) => {
    const page = await frame(await h.open("?demo=ready", size, scheme));
    const main = page.locator("#main");
    // The keyword popover's popularity figure for "white noise" in the US.
    const popularity = async () => {
      await page.locator(".sidebar").getByRole("button", { name: /^Rankings/ }).click();
      await main.getByRole("gridcell", { name: /^white noise in US: / }).click();
      const figure = page.getByRole("dialog", { name: "white noise in United States" }).locator(".figure").filter({ hasText: "Popularity" });
      await figure.waitFor();
      return figure;
    };
    const before = await popularity();
    await expect.poll(() => before.textContent()).toContain("Connect a popularity source in Settings");
    await page.keyboard.press("Escape");

    await page.locator(".sidebar").getByRole("button", { name: /^Settings/ }).click();
    await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Popularity" }).click();
    const csv = page.getByRole("article", { name: "CSV import" });
    await csv.getByRole("button", { name: "Connect" }).click();
    const form = page.getByRole("form", { name: "Import popularity CSV" });
    await form.locator('input[type="file"]').setInputFiles({ name: "astro.csv", mimeType: "text/csv", buffer: Buffer.from("Keyword,Country,Popularity\nsleep,us,40\n") });
    await form.getByRole("button", { name: "Import" }).click();
    await csv.getByText("Connected", { exact: true }).waitFor();

    const said = "Your popularity source (CSV import) has no figure for this phrase";
    const figure = await popularity();
    await expect.poll(() => figure.textContent()).toContain(said);
    expect(await figure.textContent()).not.toContain("Connect a popularity source");
    await shot(page, `popover-popularity-gap-${scheme}-${size.width}x${size.height}`);
    await page.keyboard.press("Escape");

    // An idea's keywords, not checked yet, have no popularity in any market.
    await page.locator(".sidebar").getByRole("button", { name: /^Keywords/ }).click();
    await page.locator(".sidebar").getByRole("button", { name: /^Habit tracker for ADHD/ }).click();
    const row = main.locator('tr[data-keyword="habit tracker"]');
    await expect.poll(() => row.locator("td[title]").first().getAttribute("title")).toBe(said);
    await shot(page, `keywords-popularity-gap-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });
});

describe("a popularity source the platform refuses", () => {
  const PEM = "-----BEGIN PRIVATE KEY-----\nMIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg\n-----END PRIVATE KEY-----\n";
  const RAW = "authentication failed: invalid_client";
  test.each<[Scheme, Size]>([
    ["dark", LARGE],
    ["light", SMALL],
  ])("says so in words, keeps the engine's behind Details and the typed values for another try (%s, %o)", async (scheme, size) => {
    const { page, apple, form } = await appleAdsForm(size, scheme);
    await form.getByLabel("Client ID").fill("client-1");
    await form.getByLabel("Team ID").fill("SEARCHADS.team");
    await form.getByLabel("Key ID").fill("KEY1");
    await form.locator('input[type="file"]').setInputFiles({ name: "ads-key.pem", mimeType: "application/x-pem-file", buffer: Buffer.from(PEM) });
    await form.getByText("ads-key.pem").waitFor();
    await form.getByRole("button", { name: "Connect Apple Ads" }).click();

    const failure = form.getByRole("alert");
    await failure.getByText("Apple Ads didn't accept these details. Check them against your account, then connect again.").waitFor();
    const raw = failure.getByText(RAW);
    await expect.poll(() => raw.isVisible()).toBe(false);
    await failure.getByText("Details").click();
    await expect.poll(() => raw.isVisible()).toBe(true);
    expect(await form.getByLabel("Client ID").inputValue()).toBe("client-1");
    expect(await wider(page)).toBe(false);
    await form.getByRole("button", { name: "Connect Apple Ads" }).scrollIntoViewIfNeeded();
    await shot(page, `setup-popularity-refused-${scheme}-${size.width}x${size.height}`);

    await form.getByLabel("Client ID").fill("SEARCHADS.client");
    await form.getByRole("button", { name: "Connect Apple Ads" }).click();
    await apple.getByText("Connected", { exact: true }).waitFor();
    await expect.poll(() => form.count()).toBe(0);
    await page.close();
  });
});

describe("the console step of the first-run setup", () => {
  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
    ["dark", LARGE],
    ["light", SMALL],
  ])("checks the App Store Connect key and offers Google Play's form (%s, %o)", async (scheme, size) => {
    const page = await setupStep(size, scheme, /Store consoles/);
    const form = page.getByRole("form", { name: "Connect App Store Connect" });
    await form.getByRole("button", { name: "Connect App Store Connect" }).click();
    await form.getByText("Drop your AuthKey_….p8 file here first.").waitFor();
    await form.getByText("Paste the Issuer ID shown above the keys table in App Store Connect.").waitFor();
    await shot(page, `setup-consoles-apple-${scheme}-${size.width}x${size.height}`);
    const pem = "-----BEGIN PRIVATE KEY-----\nMIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg\n-----END PRIVATE KEY-----\n";
    await form.getByTestId("asc-p8").setInputFiles({ name: "AuthKey_ABCDE12345.p8", mimeType: "application/octet-stream", buffer: Buffer.from(pem) });
    await expect.poll(() => form.getByLabel("Key ID").inputValue()).toBe("ABCDE12345");
    expect(await wider(page)).toBe(false);
    await page.getByRole("radio", { name: "Google Play" }).click();
    await page.getByRole("form", { name: "Connect Google Play Console" }).waitFor();
    expect(await wider(page)).toBe(false);
    await shot(page, `setup-consoles-google-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });
});
