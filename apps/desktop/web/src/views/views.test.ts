import { describe, expect, test } from "vitest";
import type {
  BoardRow,
  Cell,
  LocalizeEstimate,
  MarketInfo,
  Point,
  PopularityProviderStatus,
  ProjectSummary,
  Snapshot,
} from "../api/types";
import { errorDetail, orFallback } from "../api/errors";
import { ADD_FAILED, ownAppsFailureText } from "./addApp/addFailures";
import { linkRefusal } from "./addApp/linkRefusal";
import { addedProject } from "./addApp/useAddProject";
import { editErrors, GLOBAL_SCHEDULES, sameSet, SCHEDULES } from "./apps/editProject";
import { estimateLines, startText } from "./jobs/localizeEstimate";
import { groupProjects, stepMove } from "./apps/grouping";
import { downloadBody, exportPath } from "./exports/exportPath";
import { formatOf } from "./importPanel/importFile";
import { duplicatePhrases, filterRows, sortRows, type TableRow } from "./keywords/keywordTable";
import { suggestHint } from "./keywords/SuggestDialog";
import { listedMarkets, toggleCode, usersText } from "./markets/marketPicker";
import { moveFocus } from "./rankings/gridKeys";
import { marketSummary, weekAgoRank } from "./rankings/marketSummary";
import { cellLabel } from "./rankings/cellText";
import { cellFlags, columnsWithin, columnWidth, readMetrics, toggleMetric, toneOf, METRICS } from "./rankings/metrics";
import { chartDescription, rankY } from "./rankings/rankChart";
import { estimateText } from "./rankings/estimateText";
import { topByPotential } from "./rankings/shownMarkets";
import { tableGroups } from "./rankings/tableLines";
import { titlePieces } from "./rankings/titleMarks";
import { compareWords, rivalCards } from "./rankings/rivalCards";
import { missingPopularityText } from "./shared/popularityGap";

const cell = (over: Partial<Cell> = {}): Cell => ({
  phrase: "sleep",
  rank: null,
  prevRank: null,
  history: [],
  estimate: { volume: 50, difficulty: 40 },
  popularity: null,
  verdict: "unchecked",
  checked: true,
  overridden: false,
  opportunity: null,
  demandSource: "estimate",
  calibration: "native",
  ...over,
});
const row = (id: string, label: string, cells: Record<string, Cell>, bestRank: number | null = null): BoardRow => ({
  keywordId: id,
  label,
  source: "manual",
  cells,
  summary: { top10: 0, ranked: 0, markets: 1, bestRank, avgVolume: null, avgDifficulty: null, avgPopularity: null, reviewsMedian: null, verdict: "unchecked", addedAt: "2026-01-01" },
});
const market = (country: string, potential = 5, extra: Partial<MarketInfo> = {}) =>
  ({ country, name: country.toUpperCase(), potential, searchLanguage: "en", englishSearch: true, ...extra }) as MarketInfo;
const days = (ranks: (number | null)[]): Point[] =>
  ranks.map((rank, i) => ({ day: new Date(Date.UTC(2026, 0, 1 + i)).toISOString().slice(0, 10), rank, volume: 50, difficulty: 40 }));

describe("grid metrics", () => {
  test.each([
    [null, METRICS],
    ["not json", METRICS],
    ['{"a":1}', METRICS],
    ['["sparkle"]', METRICS],
    ['["volume","rank"]', ["rank", "volume"]],
  ])("stored %s reads as %j", (raw, want) => expect(readMetrics(raw)).toEqual(want));

  test("the last metric cannot be turned off; adding keeps the fixed order", () => {
    expect(toggleMetric(["volume"], "volume")).toEqual(["volume"]);
    expect(toggleMetric(["volume"], "rank")).toEqual(["rank", "volume"]);
  });

  test.each([
    [[...METRICS], 198],
    [["rank"], 78],
  ] as const)("column width for %j is %i", (shown, width) => expect(columnWidth(shown)).toBe(width));

  // A column that begins short of the reach counts, one that begins at it
  // does not; never fewer than none nor more than there are.
  test.each([
    [100, 198, 24, 0],
    [180, 198, 24, 0],
    [181, 198, 24, 1],
    [180 + 198, 198, 24, 1],
    [180 + 198 + 1, 198, 24, 2],
    [2040, 198, 24, 10],
    [99_999, 198, 24, 24],
  ])("with reach %i and columns of %i px, %i markets: %i begin within it", (reach, column, count, within) =>
    expect(columnsWithin(reach, column, count)).toBe(within),
  );

  // The figures as the cell shows them (a voice command can repeat them),
  // then each in words, the rank's move with its direction.
  test.each([
    [{ rank: 2, prevRank: 6 }, "sleep in US: rank 2, top 3. Shown: 2 4 50 (rank 2, up 4, volume 50)"],
    [{ rank: 9, prevRank: 6 }, "sleep in US: rank 9. Shown: 9 3 50 (rank 9, down 3, volume 50)"],
    [{ rank: 9, prevRank: null }, "sleep in US: rank 9. Shown: 9 new 50 (rank 9, newly ranked, volume 50)"],
    [{ rank: null, prevRank: 9 }, "sleep in US: not ranked. Shown: – out 50 (rank –, dropped out, volume 50)"],
    [{ rank: 5, prevRank: 5 }, "sleep in US: rank 5. Shown: 5 50 (rank 5, volume 50)"],
  ])("a cell of %j is named %s", (over, name) => {
    const c = cell(over);
    expect(cellLabel("sleep", "us", c, ["rank", "volume"], cellFlags(c, "estimate"))).toBe(name);
  });

  test("an unchecked opportunity has no tone", () => {
    expect(toneOf(cell({ checked: false, verdict: "opportunity" }))).toBe("none");
    expect(toneOf(cell({ verdict: "climb" }))).toBe("good");
  });

  test.each([
    [{ r: 8, c: 1 }, "PageDown", { r: 9, c: 1 }],
    [{ r: 3, c: 2 }, "Home", { r: 3, c: 0 }],
    [{ r: 0, c: 0 }, "ArrowUp", { r: 0, c: 0 }],
    [{ r: 2, c: 1 }, "End", { r: 2, c: 3 }],
  ])("from %j %s goes to %j in 10 × 4", (at, key, want) => expect(moveFocus(at, key, 10, 4, false)).toEqual(want));

  test("Top 5 keeps the main market even when it ranks sixth", () => {
    const markets = [9, 8, 7, 6, 5, 4, 3].map((p, i) => market(`m${i}`, p));
    expect(topByPotential(markets, 5, "m5")).toEqual(["m0", "m1", "m2", "m3", "m5"]);
  });
});

describe("a phrase without popularity", () => {
  const source = (over: Partial<PopularityProviderStatus>): PopularityProviderStatus => ({
    source: "imported",
    store: null,
    label: "Imported file",
    connected: false,
    account: null,
    lastFetchedAt: null,
    error: null,
    unservedMarkets: [],
    ...over,
  });
  const appleAds = source({ source: "apple_ads", store: "apple", label: "Apple Ads popularity" });
  const csv = source({});

  test.each<[string, PopularityProviderStatus[] | undefined, string]>([
    ["sources not read yet", undefined, "No popularity figure for this phrase"],
    ["nothing connected", [appleAds, csv], "Connect a popularity source in Settings"],
    ["only the other store's source", [source({ source: "google_ads_planner", store: "google", label: "Google Ads", connected: true })], "Connect a popularity source in Settings"],
    ["a CSV without a row for it", [appleAds, { ...csv, connected: true }], "Your popularity source (Imported file) has no figure for this phrase"],
    ["two sources", [{ ...appleAds, connected: true }, { ...csv, connected: true }], "Your popularity sources (Apple Ads popularity, Imported file) have no figure for this phrase"],
  ])("with %s, says why", (_, sources, text) => expect(missingPopularityText(sources, "apple")).toBe(text));
});

describe("markets at a glance and the chart", () => {
  test("a market with no checked cell counts 0 of 0 and is bad", () => {
    const s = marketSummary([row("k1", "a", { us: cell({ checked: false }) })], market("us"));
    expect(s).toMatchObject({ top10: 0, total: 0, tone: "bad", climb: null, trend: null });
  });

  test("the trend compares with the rank a week before the last day", () => {
    const history = days([20, 20, 20, 20, 20, 20, 20, 20, 5]);
    expect(weekAgoRank(history.slice(0, 5))).toBeUndefined();
    const s = marketSummary([row("k1", "a", { us: cell({ rank: 5, history }) })], market("us"));
    expect(s).toMatchObject({ top10: 1, trend: 1, climb: { label: "a", rank: 5 }, tone: "good" });
  });

  test("ranks past 200 sit on the 200 line; a history that never ranked says so", () => {
    expect(rankY(500)).toBe(rankY(200));
    expect(chartDescription(days(Array(60).fill(null)), [])).toBe("Not ranked in the last 60 days");
    expect(chartDescription(days([4, 9, 6]), [{ day: "x", label: "Listing published x" }])).toBe(
      "Rank history over 3 days: best 4, worst 9, latest 6; Listing published x",
    );
  });

  test("overlapping matches highlight only the first", () => {
    expect(
      titlePieces("Sleep Sounds", [
        { field: "title", start: 0, end: 5 },
        { field: "title", start: 3, end: 8 },
        { field: "subtitle", start: 6, end: 12 },
      ]),
    ).toEqual([
      { text: "Sleep", marked: true },
      { text: " Sounds", marked: false },
    ]);
  });

  test.each([
    [1, 0.4, "1 store request, about 1 s"],
    [12, 26.4, "12 store requests, about 26 s"],
    [80, 176, "80 store requests, about 3 min"],
  ])("estimate %i requests over %d s", (requests, eta, text) => expect(estimateText(requests, eta)).toBe(text));
});

describe("tables", () => {
  const rows = [
    row("k1", "alpha", { us: cell({ rank: null }), gb: cell({ rank: 7 }) }, 7),
    row("k2", "beta", { us: cell({ rank: 3 }), gb: cell({ checked: false }) }, 3),
    row("k3", "gamma", { us: cell({ rank: 12 }) }, null),
  ];
  const markets = [market("us"), market("gb")];

  test("best rank first puts unchecked and unranked lines last, in board order", () => {
    const lines = tableGroups(rows, markets, "market", "any", "rank", null).flatMap((g) => g.lines.map((l) => l.key));
    expect(lines).toEqual(["k2:us", "k3:us", "k1:us", "k1:gb", "k2:gb"]);
  });

  test("focusing one market leaves at most one line per keyword group", () => {
    const groups = tableGroups(rows, markets, "keyword", "any", "board", "gb");
    expect(groups.map((g) => g.lines.length)).toEqual([1, 1]);
  });

  const tableRows: TableRow[] = rows.map((r, i) => ({ ...r, section: i === 2 ? "hidden" : "listing" }));

  test.each([false, true])("missing best ranks sort last (descending %s)", (descending) => {
    const order = sortRows(tableRows, { key: "bestRank", descending }).map((r) => r.label);
    expect(order[order.length - 1]).toBe("gamma");
  });

  test("All leaves out hidden rows; Hidden lists them", () => {
    expect(filterRows(tableRows, "all", "any", "").map((r) => r.label)).toEqual(["alpha", "beta"]);
    expect(filterRows(tableRows, "hidden", "any", "").map((r) => r.label)).toEqual(["gamma"]);
  });

  test("phrases differing only by accents or case are duplicates in that market only", () => {
    const found = duplicatePhrases([
      row("k1", "cafe", { fr: cell({ phrase: "Café  Paris" }), de: cell({ phrase: "cafe" }) }),
      row("k2", "café paris", { fr: cell({ phrase: "cafe paris" }), de: cell({ phrase: "kaffee" }) }),
    ]);
    expect([...(found.get("k1") ?? [])]).toEqual([["fr", "café paris"]]);
    expect([...(found.get("k2") ?? [])]).toEqual([["fr", "cafe"]]);
  });

  test.each([
    ["listing", "  ", "from listing"],
    ["brief", " bedtime ", "from brief: bedtime"],
  ] as const)("suggest hint from %s", (from, direction, hint) => expect(suggestHint(from, direction)).toBe(hint));
});

describe("apps, markets and files", () => {
  const project = (id: string, folderId: string | null, order: number) => ({ id, store: "apple", folderId, order }) as ProjectSummary;

  test("a project whose folder is gone is unfiled; empty folders stay", () => {
    const groups = groupProjects([project("a", "gone", 1), project("b", "f1", 0)], [{ id: "f1", name: "One", order: 0 }, { id: "f2", name: "Two", order: 1 }] as never, "apple");
    expect(groups.map((g) => [g.key, g.projects.map((p) => p.id)])).toEqual([
      ["f1", ["b"]],
      ["f2", []],
      ["unfiled", ["a"]],
    ]);
  });

  test.each([
    ["a", "up", null],
    ["c", "down", null],
    ["b", "down", { type: "project.move", id: "b", folderId: "f", }],
    ["a", "down", { type: "project.move", id: "a", folderId: "f", beforeId: "c" }],
    ["b", "up", { type: "project.move", id: "b", folderId: "f", beforeId: "a" }],
  ] as const)("moving %s %s", (id, direction, want) => expect(stepMove(["a", "b", "c"], id, "f", direction)).toEqual(want));

  test.each([
    [0.05, "<0.1M"],
    [9.96, "10.0M"],
    [10.2, "10M"],
    [133.4, "133M"],
  ])("%d million users read %s", (m, text) => expect(usersText(m)).toBe(text));

  test("filtering de keeps the code, names and languages that match", () => {
    const table = [market("de", 5, { name: "Germany" }), market("bd", 5, { name: "Bangladesh" }), market("at", 5, { name: "Austria", searchLanguage: "de-AT" }), market("fr", 5, { name: "France" })];
    expect(listedMarkets(table, " De ", "name").map((m) => m.country)).toEqual(["de", "bd", "at"]);
    expect(listedMarkets(table, " ", "name")).toHaveLength(4);
    expect(toggleCode(toggleCode(["us", "gb", "de"], "us"), "us")).toEqual(["gb", "de", "us"]);
  });

  test.each([
    ["C:\\Users\\me\\Vantorium\\", "C:\\Users\\me\\Vantorium\\exports\\a.csv"],
    ["/home/me/.local/share/vantorium/", "/home/me/.local/share/vantorium/exports/a.csv"],
  ])("export path in %s", (dir, path) => expect(exportPath(dir, "a.csv")).toBe(path));

  test("base64 content is decoded and the type loses ;base64", () => {
    const { body, type } = downloadBody(btoa("PK"), "application/zip;base64", "utf8");
    expect(type).toBe("application/zip");
    expect([...(body as Uint8Array)]).toEqual([80, 75]);
  });

  test.each([
    [{ fileName: "Astro on this Mac", content: "", path: "" }, "astro"],
    [{ fileName: "astro-export.csv", content: "x", path: null }, "astro"],
    [{ fileName: "keywords.csv", content: "x", path: "/k.csv" }, "csv"],
  ])("the import format of %j is %s", (file, format) => expect(formatOf(file)).toBe(format));

  test("after an add the app with the added id is chosen, else the newest new project", () => {
    const snapshot = { projects: [project("old", null, 0), { ...project("new1", null, 1), appId: "9" }, project("new2", null, 2)] } as Snapshot;
    expect(addedProject(snapshot, "apple", new Set(["old"]), "9")).toBe("new1");
    expect(addedProject(snapshot, "apple", new Set(["old"]))).toBe("new2");
    expect(addedProject(snapshot, "apple", new Set(["old", "new1", "new2"]))).toBeNull();
  });

  test("edit errors and market sets", () => {
    expect(editErrors(" ", "x".repeat(4001), [])).toEqual({
      name: "Give the app a name.",
      brief: "Keep the brief under 4,000 characters.",
      markets: "Pick at least one market.",
    });
    expect(sameSet(["us", "gb"], ["gb", "us"])).toBe(true);
  });

  test("an app's schedule and the app-wide one name the same values in their own words", () => {
    expect(SCHEDULES.map((s) => s.label)).toEqual(["Use global schedule", "Off", "Daily", "Weekly", "Every two weeks", "Monthly"]);
    expect(GLOBAL_SCHEDULES).toEqual([
      { value: "off", label: "Off" },
      { value: "daily", label: "Every day" },
      { value: "weekly", label: "Every week" },
      { value: "biweekly", label: "Every two weeks" },
      { value: "monthly", label: "Every month" },
    ]);
  });
});

describe("rivals", () => {
  const rival = (id: string, name: string, aheadCount: number) =>
    ({ app: { id, name }, aheadCount, relation: "losing_to", behindCount: 0, avgRank: 2, sharedPhrases: 3, score: 1 }) as never;

  test("one card per app by id or name, most often ahead first, none that never lead", () => {
    const cards = rivalCards([rival("1", "Lumo", 1), rival("2", "Orbit", 3), rival("1", "Lumo again", 2), rival("3", "Orbit", 1), rival("4", "Vela", 0)]);
    expect(cards.map((c: { app: { id: string } }) => c.app.id)).toEqual(["2", "1"]);
  });

  test("one-letter words never count as shared", () => {
    expect(compareWords("Sleep Sounds: a 2 x rain app", "Rain & Sleep — A app")).toEqual({
      shared: ["sleep", "rain", "app"],
      onlyMine: ["sounds"],
      onlyTheirs: [],
    });
  });
});

describe("all-languages estimate", () => {
  const estimate: LocalizeEstimate = {
    projectId: "p",
    scope: "all",
    locales: 38,
    newLocales: 30,
    aiCalls: 46,
    parallel: 3,
    phrases: 456,
    cached: 96,
    requests: 1360,
    etaSeconds: 5400,
  };

  test("lists languages, AI requests, store searches and time", () => {
    expect(estimateLines(estimate)).toEqual([
      ["Languages", "38 (30 new in the store)"],
      ["AI requests", "46 (3 at a time)"],
      ["Store searches", "1,360 (96 of 456 phrases cached today)"],
      ["Time", "about 1.5 h"],
    ]);
  });

  test("the start button counts the languages only once they are known", () => {
    expect(startText(estimate)).toBe("Adapt 38 languages");
    expect(startText(undefined)).toBe("Adapt");
  });
});

describe("the add-app dialog's failures", () => {
  const next = "Check the account in Settings › Store consoles.";
  test.each([
    [
      "a refused key, in the console's words",
      { code: "console_error", message: "App Store Connect rejected the API key (401). Check issuer ID, key ID and that the key is not revoked.", action: "replace_key" },
      `Couldn't load your apps from App Store Connect: App Store Connect rejected the API key (401). Check issuer ID, key ID and that the key is not revoked. ${next}`,
      null,
    ],
    ["an account gone", { code: "not_found", message: "console account 3 not found" }, `Couldn't load your apps from App Store Connect: console account 3 not found. ${next}`, null],
    ["no words", { code: "console_error", message: " ", action: "replace_key" }, `Couldn't load your apps from App Store Connect: unknown error. ${next}`, null],
    ["the console's API", { code: "console_error", message: "App Store Connect API error 500: upstream" }, `Couldn't load your apps from App Store Connect. ${next}`, "App Store Connect API error 500: upstream"],
    ["offline", { code: "network_error", message: "network error: Could not resolve host: api.appstoreconnect.apple.com" }, `Couldn't load your apps from App Store Connect. ${next}`, "network error: Could not resolve host: api.appstoreconnect.apple.com"],
  ] as const)("own apps: %s", (_name, error, text, detail) => {
    expect(ownAppsFailureText(error, "App Store Connect")).toBe(text);
    // The engine's words are not shown twice; technical ones only behind Details.
    expect(errorDetail(error, text)).toBe(detail);
  });

  test("an add or an import that fails without words says what didn't happen", () => {
    expect(orFallback({ code: "internal", message: "  " }, ADD_FAILED)).toBe("Couldn't add that app.");
    const tracked = { code: "conflict", message: "Focus Timer is already tracked" } as const;
    expect(orFallback(tracked, ADD_FAILED)).toBe(tracked);
  });
});

describe("the add-app link field", () => {
  test.each([
    ["the URL reader's words", "apple", { code: "invalid_input", message: "invalid input: 'x': relative URL without a base" }, /^Paste an App Store link/],
    ["a Play text that is no link", "google", { code: "invalid_input", message: "not a Google Play app URL: example" }, /^Paste a Google Play link/],
    ["an app already tracked", "apple", { code: "conflict", message: "Focus Timer is already tracked" }, null],
    ["another refusal of the input", "apple", { code: "invalid_input", message: "unknown apple market \"xx\"" }, null],
  ] as const)("%s", (_name, store, error, want) => {
    const text = linkRefusal(store, error);
    if (want === null) expect(text).toBeNull();
    else expect(text).toMatch(want);
  });
});
