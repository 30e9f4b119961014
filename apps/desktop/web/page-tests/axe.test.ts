import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { seriousViolations, type Violation } from "./axe";
import { frame, LARGE, shot, startHarness, type Harness, type Scheme } from "./browser";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

const main = (page: Page) => page.locator("#main");
const side = (page: Page, name: RegExp) => page.locator(".sidebar").getByRole("button", { name });
const settle = (page: Page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// One state of the demo: how to reach it from the state before, on the same
// page (a page per state would take minutes per scheme).
type State = [name: string, reach: (page: Page) => Promise<void>];

const view = (label: RegExp, heading: string): State => [
  heading,
  async (page) => {
    await side(page, label).click();
    await main(page).getByRole("heading", { level: 1, name: heading }).waitFor();
  },
];

const SETTINGS_TABS = ["General", "Checks and alerts", "AI", "Store consoles", "Popularity", "Markets", "MCP clients", "Updates", "About"];

const RANKINGS: State[] = [
  ["Rankings", (page) => page.getByRole("grid", { name: "Rankings heatmap" }).getByRole("gridcell").first().waitFor()],
  [
    "the competitors panel",
    async (page) => {
      await page.getByRole("button", { name: "Show competitors" }).click();
      await page.getByRole("region", { name: "Competitors" }).waitFor();
    },
  ],
  [
    "a heat-map cell's details",
    async (page) => {
      await page.getByRole("grid", { name: "Rankings heatmap" }).getByRole("gridcell").first().click();
      await page.getByRole("dialog").first().waitFor();
    },
  ],
  [
    "the export menu",
    async (page) => {
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Export", exact: true }).click();
      await page.getByRole("dialog", { name: "Export" }).waitFor();
    },
  ],
  [
    "an export's toast",
    async (page) => {
      await page.getByRole("button", { name: "Export rankings as CSV" }).click();
      await page.locator(".toast").filter({ hasText: "Exported " }).waitFor();
    },
  ],
  [
    "the command palette",
    async (page) => {
      await page.keyboard.press("Control+k");
      await page.getByRole("dialog", { name: "Command palette" }).waitFor();
    },
  ],
  [
    "the add-app dialog",
    async (page) => {
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Add app" }).first().click();
      await page.getByRole("dialog", { name: "Add to App Store" }).waitFor();
    },
  ],
  [
    "the assistant",
    async (page) => {
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+j");
      await page.getByRole("dialog", { name: "Assistant" }).waitFor();
    },
  ],
];

const APPS_AND_KEYWORDS: State[] = [
  [
    "Apps",
    async (page) => {
      await side(page, /^Apps/).click();
      await main(page).getByRole("button", { name: "More actions for Tidepool: Sleep Sounds" }).waitFor();
    },
  ],
  [
    "an app's menu",
    async (page) => {
      await main(page).getByRole("button", { name: "More actions for Tidepool: Sleep Sounds" }).click();
      await page.getByRole("menu").waitFor();
    },
  ],
  [
    "Keywords",
    async (page) => {
      await page.keyboard.press("Escape");
      await side(page, /^Keywords/).click();
      await main(page).getByRole("button", { name: "Import keywords" }).waitFor();
    },
  ],
  [
    "the keyword import",
    async (page) => {
      await main(page).getByRole("button", { name: "Import keywords" }).click();
      await page.getByRole("dialog", { name: /^Import keywords into / }).waitFor();
    },
  ],
];

const STUDIO: State[] = [
  [
    "Listing studio",
    async (page) => {
      await side(page, /^Listing studio/).click();
      await main(page).getByRole("region", { name: "Draft new options" }).waitFor();
    },
  ],
  [
    "the studio's options",
    async (page) => {
      await main(page).getByRole("region", { name: "Draft new options" }).getByRole("button", { name: "Draft options" }).click();
      await main(page).getByRole("button", { name: "Use this option (Option A)" }).waitFor();
    },
  ],
  [
    "the studio's comparison",
    async (page) => {
      await main(page).getByRole("region", { name: "Listing options" }).getByRole("radio", { name: "Compare" }).click();
      await main(page).getByRole("region", { name: "Compare Current with Option A" }).waitFor();
    },
  ],
];

const THE_REST: State[] = [
  view(/^Store analytics/, "Store analytics"),
  view(/^Rank alerts/, "Rank alerts"),
  view(/^Jobs/, "Jobs"),
  ...SETTINGS_TABS.map(
    (tab): State => [
      `Settings › ${tab}`,
      async (page) => {
        if (!(await page.getByRole("navigation", { name: "Settings sections" }).isVisible())) await side(page, /^Settings/).click();
        await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: tab }).click();
        await page.locator(".settingsContent").getByRole("heading", { level: 2, name: tab }).waitFor();
      },
    ],
  ),
  [
    "Google Play's rankings",
    async (page) => {
      await page.getByRole("radio", { name: "Google Play" }).click();
      await side(page, /^Rankings/).click();
      await page.getByRole("grid", { name: "Rankings heatmap" }).getByRole("gridcell").first().waitFor();
    },
  ],
];

async function survey(page: Page, states: State[], scheme: Scheme): Promise<Record<string, Violation[]>> {
  const found: Record<string, Violation[]> = {};
  for (const [name, reach] of states) {
    await reach(page);
    await settle(page);
    const violations = await seriousViolations(page);
    if (violations.length) {
      found[name] = violations;
      await shot(page, `axe-${scheme}-${name.replace(/[^a-z0-9]+/gi, "-").toLowerCase()}`);
    }
  }
  return found;
}

const GROUPS: [string, State[]][] = [
  ["the rankings, their dialogs and toasts", RANKINGS],
  ["apps and keywords", APPS_AND_KEYWORDS],
  ["the listing studio", STUDIO],
  ["analytics, alerts, jobs, settings and Google Play", THE_REST],
];

describe("axe-core finds no serious or critical violation", () => {
  // One page per group of states, each state reached from the one before.
  test.each(GROUPS.flatMap(([name, states]) => (["light", "dark"] as Scheme[]).map((scheme) => [name, scheme, states] as const)))(
    "in %s (%s)",
    async (_name, scheme, states) => {
      const page = await frame(await h.open("?demo=ready", LARGE, scheme));
      expect(await survey(page, states, scheme)).toEqual({});
      await page.close();
    },
    300_000,
  );

  test.each<Scheme>(["light", "dark"])("in the first-run set-up (%s)", async (scheme) => {
    const page = await h.open("", LARGE, scheme);
    const steps: State[] = [["the set-up's first step", (p) => p.getByRole("navigation", { name: "Setup steps" }).waitFor()]];
    expect(await survey(page, steps, scheme)).toEqual({});
    await page.close();
  });
});
