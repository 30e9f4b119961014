import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const nav = (page: Page, name: string) => page.getByRole("navigation", { name: "Main" }).getByRole("button", { name });
const dialog = (page: Page, name: string | RegExp) => page.getByRole("dialog", { name });

// Where the keyboard's focus is, said from the open dialog's point of view:
// the dialog box itself, or the focused control by its label.
const focusInDialog = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    const box = el?.closest('[role="dialog"]');
    if (!el || !box) return "outside every dialog";
    if (el === box) return "the dialog";
    const label = (el as HTMLInputElement).labels?.[0]?.textContent ?? el.getAttribute("aria-label") ?? el.textContent ?? "";
    return `${el.getAttribute("role") ?? el.tagName.toLowerCase()} ${label.trim()}`;
  });

// Elements that scroll while an element around them scrolls too.
const nestedScrolls = (page: Page, within: string) =>
  page.evaluate((within) => {
    const scrolls = (el: Element) =>
      /auto|scroll/.test(getComputedStyle(el).overflowY) && el.scrollHeight > el.clientHeight + 1;
    const found: string[] = [];
    for (const el of document.querySelectorAll(`${within}, ${within} *`)) {
      if (!scrolls(el)) continue;
      for (let up = el.parentElement; up; up = up.parentElement) {
        if (scrolls(up)) found.push(`${el.className} in ${up.className}`);
      }
    }
    return found;
  }, within);

// Opens a dialog from the demo's ready state; the dialog it opened.
type Opener = (page: Page) => Promise<Locator>;

const ranking = async (page: Page) => page.getByRole("grid", { name: "Rankings heatmap" }).waitFor();
const keywords = async (page: Page) => {
  await nav(page, "Keywords").click();
  await page.getByRole("table", { name: "Keywords" }).waitFor();
};
const clickOpens = (opener: (page: Page) => Locator, name: string | RegExp, before?: (page: Page) => Promise<void>): Opener =>
  async (page) => {
    await before?.(page);
    await opener(page).click();
    return dialog(page, name);
  };
const addAppTab = (tab: string): Opener => async (page) => {
  await page.getByRole("button", { name: "Add app" }).first().click();
  const box = dialog(page, "Add to App Store");
  await box.getByRole("tab", { name: tab }).click();
  return box;
};

// Every dialog, drawer and popover of the page, and where the focus must
// be once it is open: the field the user types into, else the box itself
// (never a button that a stray key would press).
const DIALOGS: [string, Opener, string][] = [
  ["command palette", async (page) => (await page.keyboard.press("Control+k"), dialog(page, "Command palette")), "input Command"],
  ["feedback", clickOpens((page) => page.getByRole("button", { name: "Send feedback" }), "Send feedback"), "textarea What happened?"],
  ["add app, search", clickOpens((page) => page.getByRole("button", { name: "Add app" }).first(), "Add to App Store"), "input Search the App Store"],
  ["add app, link", addAppTab("Paste link"), "input Store link or app ID"],
  ["add app, niche", addAppTab("Niche idea"), "textarea Describe the niche"],
  ["add app, import", addAppTab("Import file"), "tab Import file"],
  ["assistant", async (page) => (await page.keyboard.press("Control+j"), dialog(page, "Assistant")), "textarea Message the assistant"],
  ["app switcher", clickOpens((page) => page.getByRole("button", { name: "Switch app" }), "Apps"), "the dialog"],
  [
    "running jobs",
    async (page) => {
      await page.keyboard.press("Control+k");
      await page.keyboard.type("check ranks");
      await page.keyboard.press("Enter");
      await page.getByRole("button", { name: /jobs running$/ }).click();
      return dialog(page, "Running jobs");
    },
    "the dialog",
  ],
  ["export", clickOpens((page) => page.getByRole("button", { name: "Export" }), "Export", ranking), "the dialog"],
  ["check some markets", clickOpens((page) => page.getByRole("button", { name: "Choose markets…" }), "Check selected markets", ranking), "the dialog"],
  ["markets shown", clickOpens((page) => page.getByRole("button", { name: /^Markets \d+\/\d+$/ }), "Markets shown in the grid", ranking), "input Filter markets"],
  [
    "keyword details by keyboard",
    async (page) => {
      await ranking(page);
      await page.getByRole("gridcell").first().focus();
      await page.keyboard.press("Enter");
      return dialog(page, /^sleep sounds in /);
    },
    "the dialog",
  ],
  [
    "compare listings",
    clickOpens((page) => page.getByRole("button", { name: "Compare listings" }).first(), /^Your listing and /, async (page) => {
      await ranking(page);
      await page.getByRole("radio", { name: "Table" }).click();
      await page.getByRole("list", { name: "Markets at a glance" }).getByRole("button").first().click();
    }),
    "the dialog",
  ],
  ["suggest keywords", clickOpens((page) => page.getByRole("button", { name: "Suggest keywords" }), "Suggest keywords", keywords), "textarea Direction (optional)"],
  ["import keywords", clickOpens((page) => page.getByRole("button", { name: "Import keywords" }), /^Import keywords into /, keywords), "the dialog"],
  ["remove keyword", clickOpens((page) => page.getByRole("button", { name: "Remove sleep sounds" }), "Remove “sleep sounds”?", keywords), "the dialog"],
  [
    "app row menu",
    clickOpens((page) => page.getByRole("button", { name: "More actions for Tidepool: Sleep Sounds" }), "Tidepool: Sleep Sounds actions", (page) =>
      nav(page, "Apps").click(),
    ),
    "menuitem Edit details and markets",
  ],
  [
    "edit app",
    async (page) => {
      await nav(page, "Apps").click();
      await page.getByRole("button", { name: "More actions for Tidepool: Sleep Sounds" }).click();
      await page.getByRole("menuitem", { name: "Edit details and markets" }).click();
      return dialog(page, "Edit Tidepool: Sleep Sounds");
    },
    "input Name",
  ],
];

describe("dialogs", () => {
  test("Escape closes the dialog and gives the focus back; Tab stays inside", async () => {
    const page = await frame(await h.open("?demo=ready"));
    const opener = page.getByRole("button", { name: "Send feedback" });
    await opener.click();
    const box = dialog(page, "Send feedback");
    await box.waitFor();
    for (const key of ["Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      expect(await focusInDialog(page)).not.toBe("outside every dialog");
    }
    await page.keyboard.press("Escape");
    await box.waitFor({ state: "detached" });
    expect(await opener.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.close();
  });

  test.each(DIALOGS)("the %s takes the focus where the user types", async (_, open, focused) => {
    const page = await frame(await h.open("?demo=ready"));
    const box = await open(page);
    await box.waitFor();
    // A field that focuses itself does so when it appears, after the box.
    await expect.poll(() => focusInDialog(page)).toBe(focused);
    await page.close();
  });

  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("add app takes a typed search at once and keeps its place as results come (%s, %o)", async (scheme, size) => {
    const page = await h.open("?demo=ready", size, scheme);
    await page.getByRole("button", { name: "Add app" }).first().click();
    const box = dialog(page, "Add to App Store");
    await box.waitFor();
    const top = async () => (await box.boundingBox())!.y;
    const before = await top();
    // No click into the field: the keys go where the focus went.
    await page.keyboard.type("sleep sounds");
    expect(await box.getByLabel("Search the App Store").inputValue()).toBe("sleep sounds");
    await box.getByRole("list", { name: "Search results" }).waitFor();
    expect(await top()).toBe(before);
    await box.getByRole("button", { name: "Change markets" }).click();
    await box.locator(".pickerList").waitFor();
    expect(await top()).toBe(before);
    expect(await nestedScrolls(page, '[role="dialog"]')).toEqual([]);
    await shot(page, `add-app-markets-${scheme}-${size.width}x${size.height}`);
    await box.getByRole("tab", { name: "Niche idea" }).click();
    expect(await top()).toBe(before);
    await page.close();
  });

  test.each<[Scheme, Size]>([
    ["light", LARGE],
    ["dark", SMALL],
  ])("add app shows why an app wasn't added, under the field (%s, %o)", async (scheme, size) => {
    const page = await frame(await h.open("?demo=ready", size, scheme));
    const box = await addAppTab("Paste link")(page);
    const field = box.getByLabel("Store link or app ID");
    const note = box.getByRole("alert");
    // Tidepool is tracked already: the engine says so, and the field points to it.
    await field.fill("https://apps.apple.com/us/app/id6447120031");
    await box.getByRole("button", { name: "Add app" }).click();
    await expect.poll(() => note.textContent()).toBe("That app is already in your list.");
    const noteId = await note.getAttribute("id");
    await expect.poll(() => field.getAttribute("aria-describedby")).toBe(noteId);
    await field.fill("tidepool sleep");
    await box.getByRole("button", { name: "Add app" }).click();
    await expect.poll(() => note.textContent()).toBe("Paste an App Store link (apps.apple.com/\u2026/id123) or a numeric app id.");
    await shot(page, `add-app-refused-${scheme}-${size.width}x${size.height}`);
    await page.close();
  });
});

