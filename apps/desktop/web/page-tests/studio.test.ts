import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, LOOKS, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";
import { toastsSeen } from "./toasts";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const main = (page: Page) => page.locator("#main");
// The page scrolls inside its main area only: the frame never moves.
const fits = (page: Page) =>
  page.evaluate(
    () => document.documentElement.scrollWidth <= window.innerWidth && document.documentElement.scrollHeight <= window.innerHeight,
  );

async function openStudio(size: Size = LARGE, scheme: Scheme = "light"): Promise<Page> {
  const page = await frame(await h.open("?demo=ready", size, scheme));
  await page.locator(".sidebar").getByRole("button", { name: /^Listing studio/ }).click();
  await main(page).getByRole("heading", { level: 1, name: "Listing studio" }).waitFor();
  await main(page).getByRole("region", { name: "Draft new options" }).waitFor();
  return page;
}

async function draftOptions(page: Page, directions = ""): Promise<void> {
  const card = main(page).getByRole("region", { name: "Draft new options" });
  if (directions) await card.getByLabel("Directions").fill(directions);
  await card.getByRole("button", { name: "Draft options" }).click();
}

// The keywords of a comma-separated field whose letters stand on more than
// one line.
const keywordsSplitAcrossLines = (field: Element) => {
  const letters: [Text, number][] = [];
  const walk = document.createTreeWalker(field, NodeFilter.SHOW_TEXT);
  for (let node = walk.nextNode() as Text | null; node; node = walk.nextNode() as Text | null) {
    for (let i = 0; i < node.length; i++) letters.push([node, i]);
  }
  const split: string[] = [];
  let start = 0;
  for (const word of (field.textContent ?? "").split(",")) {
    if (word.length > 0) {
      const range = document.createRange();
      range.setStart(...letters[start]);
      const [last, at] = letters[start + word.length - 1];
      range.setEnd(last, at + 1);
      if (new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1) split.push(word);
    }
    start += word.length + 1;
  }
  return split;
};

const options = (page: Page) => main(page).getByRole("region", { name: "Listing options" });
const languages = (page: Page) => main(page).getByRole("region", { name: "Localization" });

async function chooseRecommended(page: Page): Promise<void> {
  await options(page).getByRole("button", { name: "Use this option (Option A)" }).click();
  const dialog = page.getByRole("dialog", { name: "Use Option A" });
  await expect.poll(() => dialog.getByText(/^\d of 4 picked$/).textContent()).toBe("2 of 4 picked");
  await dialog.getByRole("button", { name: "Use these phrases" }).click();
  await dialog.waitFor({ state: "detached" });
}

describe("the listing studio", () => {
  test.each(LOOKS)("walks from the live listing to a chosen, localised listing with long copy (%o, %s)", async (size, scheme) => {
    const name = `${scheme}-${size.width}x${size.height}`;
    const page = await openStudio(size, scheme);
    const progress = main(page).getByRole("list", { name: "Progress" });
    await expect.poll(() => progress.locator('[aria-current="step"]').textContent()).toContain("Draft options");
    await expect.poll(() => main(page).getByRole("region", { name: "Live listing" }).textContent()).toContain("Tidepool");
    expect(await fits(page)).toBe(true);
    await shot(page, `studio-start-${name}`);

    await draftOptions(page);
    await main(page).getByText("Drafting options", { exact: true }).waitFor();
    await options(page).waitFor();
    const strip = options(page).getByRole("tablist", { name: "Listing options to view" });
    await expect.poll(() => strip.getByRole("tab").count()).toBe(4);
    await expect.poll(() => strip.getByRole("tab", { selected: true, name: /^Option A: .*, recommended$/ }).count()).toBe(1);
    await expect.poll(() => progress.locator('[aria-current="step"]').textContent()).toContain("Choose one");
    await options(page).getByRole("group", { name: "Scorecard" }).waitFor();
    expect(await fits(page)).toBe(true);
    await shot(page, `studio-options-${name}`);

    await options(page).getByRole("radio", { name: "Compare" }).click();
    const comparison = options(page).getByRole("region", { name: "Compare Current with Option A" });
    await comparison.getByRole("table", { name: "Field differences" }).waitFor();
    await comparison.getByRole("complementary", { name: "Why Option A" }).waitFor();
    // The Current column quotes the live listing as it is written.
    const liveCell = (field: string) =>
      comparison
        .getByRole("row")
        .filter({ has: page.getByRole("rowheader", { name: new RegExp(`^${field}`) }) })
        .getByRole("cell")
        .first();
    await expect.poll(() => liveCell("Name").locator(".diffText").textContent()).toBe("Tidepool: Sleep Sounds");
    await expect.poll(() => liveCell("Subtitle").locator(".diffText").textContent()).toBe("Rain, white noise & ocean waves");
    expect(await fits(page)).toBe(true);
    // A table's last row draws no rule under any of its cells, its row header included.
    const lastRules = await comparison.locator(".dataTable tbody tr:last-child > *").evaluateAll((cells) =>
      cells.map((cell) => getComputedStyle(cell).borderBottomWidth),
    );
    expect(lastRules.length).toBeGreaterThan(0);
    expect(lastRules.filter((width) => width !== "0px")).toEqual([]);
    await comparison.getByRole("table", { name: "Field differences" }).scrollIntoViewIfNeeded();
    await shot(page, `studio-compare-${name}`);
    await options(page).getByRole("radio", { name: "One at a time" }).click();

    await chooseRecommended(page);
    await languages(page).waitFor();
    await expect.poll(() => progress.locator('[aria-current="step"]').textContent()).toContain("Localize");
    await languages(page).getByRole("button", { name: "Adapt for 23 markets" }).click();
    // Japanese fails the first time; every other language is written.
    const notWritten = languages(page).getByRole("region", { name: "Languages not written" });
    await notWritten.waitFor();
    await expect.poll(() => notWritten.textContent()).toContain("One language wasn't written. The others are saved.");
    await expect.poll(() => notWritten.textContent()).toContain("empty answer");
    await expect.poll(() => languages(page).getByRole("group", { name: "Locale ja" }).textContent()).toContain("Failed");
    await expect.poll(() => languages(page).getByRole("group", { name: "Locale de-DE" }).textContent()).toContain("Ready");
    await notWritten.scrollIntoViewIfNeeded();
    await shot(page, `studio-languages-failed-${name}`);

    await notWritten.getByRole("button", { name: "Finish remaining languages" }).click();
    await notWritten.waitFor({ state: "detached" });
    await expect.poll(() => languages(page).getByRole("group", { name: "Locale ja" }).textContent()).toContain("Ready");
    await expect.poll(() => progress.locator('[aria-current="step"]').textContent()).toContain("Publish");
    const german = languages(page).getByRole("group", { name: "Locale de-DE" });
    await german.getByRole("button", { expanded: false }).first().click();
    await german.getByRole("group", { name: /^Local phrase for / }).first().waitFor();
    expect(await fits(page)).toBe(true);
    // A keyword field wraps between its keywords, never inside one.
    const keywordField = german.locator(".fieldItem").filter({ hasText: "Keyword field" }).locator("dd");
    expect(await keywordField.evaluate(keywordsSplitAcrossLines)).toEqual([]);
    await german.scrollIntoViewIfNeeded();
    await shot(page, `studio-languages-${name}`);

    await main(page).getByRole("tab", { name: "Copy" }).click();
    const rewrite = main(page).getByRole("region", { name: "Rewrite with AI" });
    await rewrite.getByRole("button", { name: "Rewrite with AI" }).click();
    const description = main(page).getByRole("textbox", { name: "Draft description" });
    await expect.poll(() => description.inputValue(), { timeout: 30_000 }).toContain("Tidepool brings");
    await expect.poll(async () => (await description.inputValue()).length).toBeGreaterThan(200);
    const card = main(page).getByRole("region", { name: "Description" });
    await expect.poll(() => card.getByRole("switch", { name: "Publish this field" }).isChecked()).toBe(true);
    await card.getByRole("table", { name: "Description phrase density" }).waitFor();
    expect(await fits(page)).toBe(true);
    await card.getByRole("switch", { name: "Publish this field" }).scrollIntoViewIfNeeded();
    await shot(page, `studio-copy-${name}`);
    await page.close();
  });

  test.each(LOOKS)("captions and the in-app event are written with AI, edited within their limits and saved (%o, %s)", async (size, scheme) => {
    const name = `${scheme}-${size.width}x${size.height}`;
    const page = await openStudio(size, scheme);
    await main(page).getByRole("tab", { name: "Copy" }).click();
    // A promotional text draft gives the copy phrases to be measured against.
    const promo = main(page).getByRole("textbox", { name: "Draft promotional text" });
    await promo.fill("Sleep better tonight with rain sounds.");
    await promo.blur();
    // The text's first save brings its measures (figures and phrase table),
    // drawn above the card once the reads after the save land: the card's
    // button is clicked after that, not while the card moves down under the
    // pointer (a click then went to the promotional text's card).
    await expect.poll(() => main(page).getByText("Analysing\u2026").count()).toBe(0);
    const card = main(page).getByRole("region", { name: "Screenshots and in-app event" });
    await card.waitFor();
    const captions = card.getByRole("list", { name: "Screenshot captions" });
    const save = card.getByRole("button", { name: "Save captions" });
    await expect.poll(() => captions.getByRole("textbox").count()).toBe(0);
    await expect.poll(() => save.isDisabled()).toBe(true);

    await card.getByRole("button", { name: "Write with AI" }).click();
    await expect.poll(() => toastsSeen(page)).toContain("Writing captions and event copy\u2026");
    await expect.poll(() => captions.getByRole("textbox").count(), { timeout: 30_000 }).toBe(5);
    await expect.poll(() => card.getByText(/^AI: /).count()).toBe(1);
    const event = card.getByRole("group", { name: "In-app event" });
    await expect.poll(() => event.getByRole("textbox", { name: "Event name" }).inputValue()).not.toBe("");
    await card.getByRole("list", { name: "Phrase coverage in captions and event" }).waitFor();
    await card.scrollIntoViewIfNeeded();
    await shot(page, `studio-creative-${name}`);

    // An edit stays on the page, over the AI's draft, until it is saved.
    const first = card.getByRole("textbox", { name: "Screenshot 1 caption" });
    await first.fill("Fall asleep to rain sounds");
    await expect.poll(() => card.getByText(/^AI: /).count()).toBe(0);
    await expect.poll(() => save.isDisabled()).toBe(false);
    await card.getByRole("textbox", { name: "Screenshot 2 caption" }).fill("x".repeat(64));
    await expect.poll(() => card.getByRole("list", { name: "Problems" }).textContent()).toBe("Caption 2 is 4 characters over.");
    await expect.poll(() => save.isDisabled()).toBe(true);
    await card.getByRole("button", { name: "Remove screenshot 2 caption" }).click();
    await expect.poll(() => captions.getByRole("textbox").count()).toBe(4);
    await card.getByRole("list", { name: "Problems" }).waitFor({ state: "detached" });
    await save.click();
    await expect.poll(() => toastsSeen(page)).toContain("Captions and event copy saved");
    await expect.poll(() => save.isDisabled()).toBe(true);

    // Back on the card later, the saved draft is there.
    await main(page).getByRole("tab", { name: "Listing" }).click();
    await main(page).getByRole("tab", { name: "Copy" }).click();
    await expect.poll(() => card.getByRole("textbox", { name: "Screenshot 1 caption" }).inputValue()).toBe("Fall asleep to rain sounds");
    await expect.poll(() => captions.getByRole("textbox").count()).toBe(4);
    await page.close();
  });

  test("a failed drafting run shows its reason and Retry drafts the options", async () => {
    const page = await openStudio();
    await draftOptions(page, "lead with babies [FAIL]");
    const box = main(page).getByRole("alert", { name: "Drafting options failed" });
    await box.waitFor();
    await expect.poll(() => box.textContent()).toContain("the answer was missing the keyword field");
    await main(page).getByRole("region", { name: "Draft new options" }).waitFor();
    await shot(page, "studio-draft-failed");
    await box.getByRole("button", { name: "Retry" }).click();
    await options(page).waitFor();
    await box.waitFor({ state: "detached" });
    await page.close();
  });

  test.each(LOOKS)("offline, an app whose listing couldn't be read says the store couldn't be reached, with a retry (%o, %s)", async (size, scheme) => {
    const page = await frame(await h.open("?demo=ready&offline", size, scheme));
    await page.getByRole("button", { name: "Add app" }).first().click();
    const box = page.getByRole("dialog");
    await box.getByRole("tab", { name: "Paste link" }).click();
    await box.getByLabel("Store link or app ID").fill("https://apps.apple.com/us/app/id6440000001");
    await box.getByRole("button", { name: "Add app" }).click();
    // The set-up is a demo job on the page's timers: it fails late on a loaded machine.
    await main(page).getByRole("alert").filter({ hasText: "failed" }).waitFor({ timeout: 120_000 });
    await page.locator(".sidebar").getByRole("button", { name: /^Listing studio/ }).click();
    const live = main(page).getByRole("region", { name: "Live listing" });
    await expect.poll(() => live.textContent()).toContain("The App Store couldn't be reached. Check your internet connection, then try again.");
    expect(await live.textContent()).not.toContain("No listing text was found");
    await expect.poll(() => live.getByRole("button", { name: "Retry" }).isVisible()).toBe(true);
    expect(await fits(page)).toBe(true);
    await shot(page, `studio-offline-${scheme}-${size.width}x${size.height}`);
    await page.close();
  }, 180_000);

  test("the option strip follows the arrow keys and the choose dialog allows four phrases", async () => {
    const page = await openStudio();
    await draftOptions(page);
    const strip = options(page).getByRole("tablist", { name: "Listing options to view" });
    await expect.poll(() => strip.getByRole("tab").count()).toBe(4);
    // The selected tab's name, as a screen reader hears it.
    const selected = (name: string | RegExp) => strip.getByRole("tab", { selected: true, name }).count();
    await strip.getByRole("tab", { selected: true }).focus();
    await page.keyboard.press("Home");
    await expect.poll(() => selected("Current")).toBe(1);
    await page.keyboard.press("ArrowLeft");
    await expect.poll(() => selected("Current")).toBe(1);
    await page.keyboard.press("End");
    await expect.poll(() => selected(/^Option C: /)).toBe(1);
    await page.keyboard.press("ArrowRight");
    await expect.poll(() => selected(/^Option C: /)).toBe(1);
    await page.keyboard.press("ArrowLeft");
    await expect.poll(() => selected(/^Option B: /)).toBe(1);
    await expect.poll(() => strip.getByRole("tab", { name: /^Option B: / }).evaluate((tab) => tab === document.activeElement)).toBe(true);

    await options(page).getByRole("button", { name: "Use this option (Option B)" }).click();
    const dialog = page.getByRole("dialog", { name: "Use Option B" });
    const boxes = dialog.getByRole("group", { name: "Core phrases" }).getByRole("checkbox");
    const count = await boxes.count();
    for (let i = 0; i < count && (await dialog.getByText(/of 4 picked/).textContent()) !== "4 of 4 picked"; i++) {
      if (!(await boxes.nth(i).isChecked())) await boxes.nth(i).check();
    }
    await expect.poll(() => dialog.getByText(/of 4 picked/).textContent()).toBe("4 of 4 picked");
    const unticked = dialog.locator("input[type=checkbox]:not(:checked)").first();
    await expect.poll(() => unticked.isDisabled()).toBe(true);
    await dialog.locator("input[type=checkbox]:checked").first().uncheck();
    await expect.poll(() => unticked.isDisabled()).toBe(false);
    await shot(page, "studio-choose-dialog");
    await page.close();
  });

  test("a copy draft the engine refuses stays in the editor with its reason until a change saves it", async () => {
    const page = await openStudio();
    await main(page).getByRole("tab", { name: "Copy" }).click();
    const promo = main(page).getByRole("textbox", { name: "Draft promotional text" });
    await promo.fill("Sleep better tonight. ".repeat(10));
    await promo.blur();
    const failure = main(page).getByRole("region", { name: "Promotional text" }).getByRole("alert");
    await expect.poll(() => failure.textContent()).toContain("The promotional text is 220 characters (max 170).");
    await expect.poll(() => promo.inputValue()).toBe("Sleep better tonight. ".repeat(10));
    await shot(page, "studio-copy-save-failed");

    await promo.fill("Sleep better tonight with rain sounds.");
    await failure.waitFor({ state: "detached" });
    await main(page).getByRole("region", { name: "Promotional text" }).getByRole("table", { name: "Promotional text phrase density" }).waitFor();
    await page.close();
  });

  test("publishing checks the version and says what to connect; export and start over work on the document", async () => {
    const page = await openStudio();
    await draftOptions(page);
    await options(page).waitFor();
    const publish = main(page).getByRole("button", { name: "Publish", exact: true });
    await expect.poll(() => publish.isDisabled()).toBe(true);
    await chooseRecommended(page);
    await publish.click();
    const dialog = page.getByRole("dialog", { name: "Publish to App Store Connect" });
    const version = dialog.getByRole("textbox", { name: "App Store version" });
    await expect.poll(() => version.inputValue()).toBe("2.4.0");
    await expect.poll(() => dialog.textContent()).toContain("en-US: Name, Subtitle, Keyword field, Promotional text");
    await expect.poll(() => dialog.textContent()).toContain("Copy: nothing from the Copy step (live description, promotional text kept)");
    await expect.poll(() => dialog.textContent()).toContain("No localized locales. Only the main locale is written.");
    const send = dialog.getByRole("button", { name: "Publish", exact: true });
    await version.fill("2.4.0.1");
    await dialog.getByText("Use a version like 2.4.0.").waitFor();
    await expect.poll(() => send.isDisabled()).toBe(true);
    await version.fill("2.5");
    await send.click();
    // No developer account is connected in the demo.
    const failure = dialog.getByRole("alert");
    await failure.getByRole("button", { name: "Connect console" }).waitFor();
    await shot(page, "studio-publish-failed");
    await dialog.getByRole("button", { name: "Cancel" }).click();

    await main(page).getByRole("button", { name: "Export listing as JSON" }).click();
    await expect.poll(() => page.locator(".toaster").textContent()).toMatch(/Exported tidepool-sleep-sounds-listing-\d{4}-\d{2}-\d{2}\.json/);

    await main(page).getByRole("button", { name: "Start over" }).click();
    const startOver = page.getByRole("dialog", { name: "Start over?" });
    await startOver.getByRole("button", { name: "Remove options" }).click();
    await main(page).getByRole("region", { name: "Draft new options" }).waitFor();
    await expect.poll(() => options(page).count()).toBe(0);
    await page.close();
  });

  test("an edit over a limit cannot be saved; your own option is added and scored", async () => {
    const page = await openStudio(SMALL, "dark");
    await draftOptions(page);
    const card = options(page).getByRole("article", { name: "Option A" });
    await card.getByRole("button", { name: "Edit" }).click();
    const name = card.getByRole("textbox", { name: "Name" });
    await name.fill("Tidepool: Sleep Sounds for iPhone and iPad");
    await card.getByText("Name is over 30 characters.").waitFor();
    await expect.poll(() => card.getByRole("button", { name: "Save changes" }).isDisabled()).toBe(true);
    await expect.poll(() => card.getByRole("list", { name: "Listing notes" }).textContent()).toContain('Apple rejects names and subtitles that use "iphone", "ipad".');
    await shot(page, "studio-edit-dark-1024x640");
    await card.getByRole("button", { name: "Cancel" }).click();

    await options(page).getByRole("button", { name: "Add your own" }).click();
    const dialog = page.getByRole("dialog", { name: "Add your own option" });
    await expect.poll(() => dialog.getByRole("textbox", { name: "Name" }).inputValue()).toBe(await card.locator("dd").first().textContent());
    await dialog.getByRole("textbox", { name: "Subtitle" }).fill("Rain & ocean for calm nights");
    await shot(page, "studio-add-own-dark-1024x640");
    await dialog.getByRole("button", { name: "Add option" }).click();
    await dialog.waitFor({ state: "detached" });
    const strip = options(page).getByRole("tablist", { name: "Listing options to view" });
    await expect.poll(() => strip.getByRole("tab").count()).toBe(5);
    await strip.getByRole("tab", { name: /^Your option: Your option .* reach/ }).click();
    await options(page).getByRole("article", { name: "Your option" }).getByText("Your edit").waitFor();
    await page.close();
  });

  test("a Google Play app drafts title, short and full description and rewrites its one copy field", async () => {
    const page = await openStudio(LARGE, "dark");
    await page.getByRole("radio", { name: "Google Play" }).click();
    await expect.poll(() => main(page).locator(".pageLead").textContent()).toContain("title, short and full description for Trailmark");
    await draftOptions(page);
    const card = options(page).getByRole("article", { name: "Option A" });
    const labels = async () => (await card.locator("dt .label").allTextContents()).map((t) => t.replace(" (changed)", ""));
    await expect.poll(labels).toEqual(["Title", "Short description", "Full description"]);
    await main(page).getByRole("tab", { name: "Copy" }).click();
    const rewrite = main(page).getByRole("region", { name: "Rewrite with AI" });
    await expect.poll(() => rewrite.getByRole("checkbox").count()).toBe(0);
    await expect.poll(() => main(page).getByRole("region", { name: "Full description" }).getByText("Indexed", { exact: true }).count()).toBe(1);
    const promotion = main(page).getByRole("region", { name: "Screenshots and promotional content" }).getByRole("group", { name: "Promotional content" });
    await expect.poll(() => promotion.getByRole("textbox").evaluateAll((boxes) => boxes.map((b) => (b as HTMLInputElement).labels?.[0]?.textContent ?? null))).toEqual([
      "Event title",
      "Tagline",
      "Event details",
    ]);
    await rewrite.getByRole("button", { name: "Rewrite with AI" }).click();
    const description = main(page).getByRole("textbox", { name: "Draft full description" });
    await expect.poll(() => description.inputValue(), { timeout: 30_000 }).toContain("Trailmark brings");
    await shot(page, "studio-copy-google-dark-1360x860");
    await page.close();
  });
});
