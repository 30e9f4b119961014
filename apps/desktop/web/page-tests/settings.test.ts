import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, LOOKS, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";
import { toastsSeen } from "./toasts";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const sections = (page: Page) => page.getByRole("navigation", { name: "Settings sections" });
const content = (page: Page) => page.locator(".settingsContent");

async function openSettings(size: Size = LARGE, scheme: Scheme = "light"): Promise<Page> {
  const page = await frame(await h.open("?demo=ready", size, scheme));
  await page.locator(".sidebar").getByRole("button", { name: /^Settings/ }).click();
  await sections(page).waitFor();
  return page;
}

async function openTab(page: Page, label: string): Promise<void> {
  await sections(page).getByRole("button", { name: label }).click();
  await content(page).getByRole("heading", { level: 2, name: label }).waitFor();
}

// Elements of the content area wider than the room they are given.
const overflowing = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll(".settingsContent *")]
      .filter((el) => el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX === "visible")
      .map((el) => el.className),
  );

const TABS = ["General", "Checks and alerts", "AI", "Store consoles", "Popularity", "Markets", "MCP clients", "Updates", "About", "Team sync"];

describe("the settings frame", () => {
  test.each(LOOKS)("every tab opens, keeps the focus on its button and fits (%o, %s)", async (size, scheme) => {
    const page = await openSettings(size, scheme);
    await expect.poll(() => sections(page).locator('[aria-current="page"]').textContent()).toBe("General");
    for (const label of TABS) {
      await openTab(page, label);
      if (label === "Markets") await content(page).getByRole("checkbox").first().waitFor();
      expect(await page.evaluate(() => document.activeElement?.textContent)).toBe(label);
      await expect.poll(() => sections(page).locator('[aria-current="page"]').textContent()).toBe(label);
      if (label === "MCP clients") {
        await content(page).getByRole("button", { name: "Copy config" }).waitFor();
        await content(page).getByText("Claude Code", { exact: true }).waitFor();
      }
      if (label === "Updates") await content(page).getByText("Version ", { exact: false }).first().waitFor();
      if (label === "About") await content(page).getByText("Data folder").waitFor();
      if (label === "Team sync") await content(page).getByRole("button", { name: "Turn on sync" }).waitFor();
      if (["General", "Checks and alerts", "Markets", "MCP clients", "Updates", "About", "Team sync"].includes(label)) {
        await shot(page, `settings-${label.split(" ")[0].toLowerCase()}-${scheme}-${size.width}x${size.height}`);
      }
      expect(await overflowing(page)).toEqual([]);
    }
    await page.close();
  });
});

describe("store consoles", () => {
  test.each(LOOKS)("a Google Play key connects and its account is listed (%o, %s)", async (size, scheme) => {
    const page = await openSettings(size, scheme);
    await openTab(page, "Store consoles");
    const accounts = page.getByRole("region", { name: "Connected accounts" });
    await accounts.getByText("No developer accounts connected yet.").waitFor();
    const connect = page.getByRole("region", { name: "Connect an account" });
    await shot(page, `settings-consoles-apple-${scheme}-${size.width}x${size.height}`);
    await connect.getByRole("radio", { name: "Google Play" }).click();
    const form = connect.getByRole("form", { name: "Connect Google Play Console" });
    await form.getByRole("button", { name: "Connect Google Play" }).click();
    await form.getByText("Drop the service account .json key first.").waitFor();
    await form.getByText("Add at least one package name, like com.example.app.").waitFor();
    const key = { type: "service_account", client_email: "uploader@studio.iam.gserviceaccount.com", project_id: "studio-1" };
    await form.getByTestId("play-json").setInputFiles({ name: "key.json", mimeType: "application/json", buffer: Buffer.from(JSON.stringify(key)) });
    await form.getByText("Project studio-1. Drop another file to replace it.").waitFor();
    await form.getByLabel("Package names").fill("com.example.habits");
    await shot(page, `settings-consoles-google-${scheme}-${size.width}x${size.height}`);
    expect(await overflowing(page)).toEqual([]);
    await form.getByRole("button", { name: "Connect Google Play" }).click();
    await connect.getByText("Google Play Console is connected.").waitFor();
    await expect.poll(() => accounts.getByRole("button", { name: "Disconnect" }).count()).toBe(1);
    await expect.poll(() => accounts.textContent()).toMatch(/Google Play Console · /);
    await page.close();
  });
});

describe("settings save as they change", () => {
  test("a chosen theme applies at once and stays chosen", async () => {
    const page = await openSettings();
    await page.getByRole("radiogroup", { name: "Theme" }).getByRole("radio", { name: "Dark" }).click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe("dark");
    await openTab(page, "Markets");
    await openTab(page, "General");
    expect(await page.getByRole("radio", { name: "Dark" }).getAttribute("aria-checked")).toBe("true");
    await page.close();
  });

  test.each([
    ["Apps checked at once", "99", "4"],
    ["Apps checked at once", "", "1"],
    ["Minimum move", "2.6", "3"],
    ["Only within the top", "1", "3"],
  ])("typing into %s the text %j saves %s", async (label, typed, saved) => {
    const page = await openSettings();
    await openTab(page, "Checks and alerts");
    const field = page.getByRole("spinbutton", { name: label });
    await field.fill(typed);
    await field.blur();
    await expect.poll(() => field.inputValue()).toBe(saved);
    // The stored value, as a fresh look at the tab reads it.
    await openTab(page, "General");
    await openTab(page, "Checks and alerts");
    await expect.poll(() => field.inputValue()).toBe(saved);
    await page.close();
  });

  test("an alert switch saves its field and keeps the others", async () => {
    const page = await openSettings();
    await openTab(page, "Checks and alerts");
    const top3 = page.getByRole("switch", { name: "Entering or leaving the top 3" });
    const top10 = page.getByRole("switch", { name: "Entering or leaving the top 10" });
    const before = await top10.isChecked();
    await top3.click();
    await expect.poll(() => top3.isChecked()).toBe(false);
    await page.getByRole("spinbutton", { name: "Minimum move" }).fill("7");
    await expect.poll(() => top3.isChecked()).toBe(false);
    expect(await top10.isChecked()).toBe(before);
    await page.close();
  });
});

describe("default markets", () => {
  const save = (page: Page) => page.getByRole("button", { name: "Save defaults" });
  const apply = (page: Page) => page.getByRole("button", { name: /^Apply to all/ });

  test("an emptied list disables both buttons; a changed one saves", async () => {
    const page = await openSettings();
    await openTab(page, "Markets");
    await expect.poll(() => save(page).isDisabled()).toBe(true);
    await page.getByRole("group", { name: "Markets" }).getByRole("button", { name: "None" }).click();
    await expect.poll(() => save(page).isDisabled()).toBe(true);
    await expect.poll(() => apply(page).isDisabled()).toBe(true);
    await page.getByRole("button", { name: "Top 5" }).click();
    expect(await save(page).isEnabled()).toBe(true);
    await save(page).click();
    await expect.poll(() => toastsSeen(page)).toContain("Default markets saved. New apps start with them.");
    // Saved: the draft matches what is stored, on a fresh look too.
    await expect.poll(() => save(page).isDisabled()).toBe(true);
    await openTab(page, "General");
    await openTab(page, "Markets");
    await expect.poll(() => page.locator(".pickerHead .faint").textContent()).toBe("5 selected");
    await page.close();
  });

  test("applying to every app of the store says how many changed", async () => {
    const page = await openSettings();
    await openTab(page, "Markets");
    await content(page).getByRole("radiogroup", { name: "Store" }).getByRole("radio", { name: "Google Play" }).click();
    await apply(page).click();
    await expect.poll(() => toastsSeen(page)).toMatch(/^Updated markets for \d+ Google Play apps?\.$/m);
    await page.close();
  });
});

describe("MCP clients", () => {
  test("each client offers what fits its state, and Update clears a stale entry", async () => {
    const page = await openSettings();
    await openTab(page, "MCP clients");
    const row = (name: string) => content(page).locator(".settingsRow", { has: page.getByText(name, { exact: true }) });
    await row("Codex").getByRole("button", { name: "Update Codex" }).waitFor();
    await expect.poll(() => row("Codex").getByRole("button", { name: "Remove from Codex" }).count()).toBe(1);
    await expect.poll(() => row("Windsurf").getByRole("button", { name: "Install in Windsurf" }).isDisabled()).toBe(true);
    await expect.poll(() => row("Windsurf").getByRole("button").count()).toBe(1);
    await content(page).getByText("One client points at a moved or older copy of Vantorium", { exact: false }).waitFor();

    await row("Codex").getByRole("button", { name: "Update Codex" }).click();
    await expect.poll(() => row("Codex").getByRole("button", { name: "Update Codex" }).count()).toBe(0);
    await expect.poll(() => row("Codex").getByText("Installed", { exact: true }).count()).toBeGreaterThan(0);
    await page.close();
  });
});

describe("updates", () => {
  test("an offered update downloads and then waits for the restart", async () => {
    const page = await openSettings();
    await openTab(page, "Updates");
    await content(page).getByRole("button", { name: "Download and install" }).click();
    await content(page).getByText("Ready to restart").waitFor();
    await content(page).getByText("Restart Vantorium to finish updating.").waitFor();
    await page.close();
  });
});

describe("team sync", () => {
  test.each(LOOKS)("a workspace is turned on, invites a member, syncs and is turned off (%o, %s)", async (size, scheme) => {
    const page = await openSettings(size, scheme);
    await openTab(page, "Team sync");
    await content(page).getByLabel("Workspace name").fill("Low Tide Labs");
    await content(page).getByRole("button", { name: "Turn on sync" }).click();
    await page.getByText("Team sync is on").waitFor();
    await content(page).getByText("Workspace “Low Tide Labs”.").waitFor();
    await content(page).getByText("Up to date").waitFor();

    const invite = content(page).getByLabel("Invite by email");
    const send = content(page).getByRole("button", { name: "Send invite" });
    await expect.poll(() => send.isDisabled()).toBe(true);
    await invite.fill(" ana@example.com ");
    await content(page).getByRole("radiogroup", { name: "Member role" }).getByRole("radio", { name: "Can view" }).click();
    await send.click();
    await page.getByText("Invited ana@example.com").waitFor();
    await expect.poll(() => invite.inputValue()).toBe("");
    const members = content(page).getByRole("list", { name: "Workspace members" });
    await expect.poll(() => members.getByRole("listitem").count()).toBe(2);
    await expect.poll(() => members.getByRole("listitem").nth(1).textContent()).toBe("ana@example.comCan viewInvited");
    await shot(page, `settings-team-on-${scheme}-${size.width}x${size.height}`);
    expect(await overflowing(page)).toEqual([]);

    await content(page).getByRole("button", { name: "Sync now" }).click();
    await page.getByText("Synced", { exact: true }).waitFor();
    await content(page).getByRole("button", { name: "Turn off sync" }).click();
    await page.getByText("Team sync is off. Your data stays on this computer.").waitFor();
    await content(page).getByRole("button", { name: "Turn on sync" }).waitFor();
    await page.close();
  });
});
