import { describe, expect, test } from "vitest";
import type { Job, Listing, ListingOption, LocaleDraft, OptionPhrase, ProjectSummary } from "../../api/types";
import { failureTexts } from "../jobs/jobs";
import { testJob } from "../jobs/testJob";
import { densityStatus, validVersion } from "./copy";
import { captionsToWrite, coverageForm, coveredPhrases, creativeProblems, type CreativeTexts } from "./creative";
import { checkListing } from "./fields";
import { localeChoices } from "./ListingStep";
import { emptyListingText, failedSetup } from "./liveListing";
import { groupFailures, rowStatus, savedBesides, sortLocales, unwrittenText } from "./locales";
import { candidatesOf, changeDisplay, comparable, coverageOf, gainsAndLosses, initialCore, keywordDiff, optionTitle, scorecardOf, sidePieces, wordDiff } from "./scoring";

const listing = (fields: Partial<Listing>): Listing => ({
  locale: "en-US",
  title: null,
  subtitle: null,
  keywords: null,
  shortDescription: null,
  description: null,
  promotionalText: null,
  ...fields,
});

const phrase = (text: string, coveredBy: OptionPhrase["coveredBy"], volume: number | null = 50): OptionPhrase => ({
  phrase: text,
  volume,
  difficulty: 40,
  popularity: null,
  rank: null,
  coveredBy,
});

const option = (id: string, label: string, phrases: OptionPhrase[], fields: Partial<ListingOption> = {}): ListingOption => ({
  id,
  label,
  recommended: false,
  custom: false,
  listing: listing({}),
  reach: 100,
  difficulty: 40,
  reachDelta: 0,
  difficultyDelta: 0,
  rationale: "",
  phrases,
  problems: [],
  ...fields,
});

describe("the draft listing check", () => {
  test("warns about rejected names and words repeated across fields, blocks over-long fields", () => {
    expect(checkListing("apple", listing({ title: "Sleep for iPhone" })).warnings).toEqual(['Apple rejects names and subtitles that use "iphone".']);
    expect(checkListing("apple", listing({ title: "Rain sleep", subtitle: "Deep sleep" })).warnings).toEqual([
      "Repeated across fields: sleep. The store counts each word once, so repeats waste characters.",
    ]);
    expect(checkListing("apple", listing({ title: "Sleep, sleep, sleep" })).warnings).toEqual([]);
    expect(checkListing("apple", listing({ title: "x".repeat(31) })).errors).toEqual({ title: "Name is over 30 characters." });
    // Characters are code points: 30 emoji fit the name.
    expect(checkListing("apple", listing({ title: "\u{1F319}".repeat(30) })).errors).toEqual({});
    expect(checkListing("google", listing({ title: "Sleep for iPhone", shortDescription: "y".repeat(81) })).errors).toEqual({
      short_description: "Short description is over 80 characters.",
    });
  });
});

describe("diffs and coverage", () => {
  test("case and punctuation are no change; keyword entries keep the new order, then the dropped ones", () => {
    expect(wordDiff("Calm rain, deep sleep", "calm Rain deep sleep").every((p) => p.kind === "same")).toBe(true);
    expect(wordDiff("calm rain", "calm ocean")).toEqual([
      { text: "calm ", kind: "same", old: "calm " },
      { text: "rain", kind: "removed" },
      { text: "ocean", kind: "added" },
    ]);
    expect(keywordDiff("rain, Ocean", "ocean,fan")).toEqual([
      { text: "ocean", kind: "same", old: "Ocean" },
      { text: "fan", kind: "added" },
      { text: "rain", kind: "removed" },
    ]);
  });

  // Each side of the compare column quotes its own listing: the live text is
  // never shown in the new text's case or punctuation.
  const sideText = (pieces: ReturnType<typeof wordDiff>, side: "a" | "b") =>
    sidePieces(pieces, side)
      .map((p) => p.text)
      .join("");
  const changes = (pieces: ReturnType<typeof wordDiff>) =>
    pieces.filter((p) => p.kind !== "same").map((p) => `${p.kind === "added" ? "+" : "-"}${p.text.trim()}`);
  test.each([
    ["a colon dropped", "Focus Timer:", "Focus Timer", []],
    ["commas and case", "Deep work, less noise", "deep work less noise", []],
    ["a word swapped", "Focus Timer: Deep Work", "Focus Timer: Pomodoro", ["-Deep Work", "+Pomodoro"]],
    ["an ampersand dropped", "Rain & ocean", "rain ocean", ["-&"]],
    ["an ampersand for a word", "Rain & ocean", "Rain and ocean", ["-&", "+and"]],
    ["an ampersand added", "rain ocean", "rain & Ocean", ["+&"]],
    ["a dash for another sign", "Sleep – rain", "Sleep + rain", ["-–", "++"]],
    ["extra blanks", "Calm  rain", "calm rain!", []],
    ["an empty live text", "", "Focus Timer", ["+Focus Timer"]],
    ["an emptied field", "Focus Timer", "", ["-Focus Timer"]],
  ] as const)("word diff, %s: each side reads as written", (_name, live, next, want) => {
    const pieces = wordDiff(live, next);
    expect(sideText(pieces, "a")).toBe(live);
    expect(sideText(pieces, "b")).toBe(next);
    expect(changes(pieces)).toEqual(want);
  });

  test("keyword chips show each side's own entries", () => {
    const pieces = keywordDiff("Rain,ocean & waves", "rain,fan");
    expect(sidePieces(pieces, "a")).toEqual([
      { text: "Rain", kind: "same" },
      { text: "ocean & waves", kind: "removed" },
    ]);
    expect(sidePieces(pieces, "b")).toEqual([
      { text: "rain", kind: "same" },
      { text: "fan", kind: "added" },
    ]);
  });

  test("a phrase split over name and subtitle is the keyword field's; one word in no field is not covered", () => {
    const l = listing({ title: "Tidepool: Rain", subtitle: "Sounds for sleep", keywords: "ocean" });
    expect(coverageOf("apple", "rain sounds", l)).toBe("keywords");
    expect(coverageOf("apple", "sounds for sleep", l)).toBe("subtitle");
    expect(coverageOf("apple", "fan noise", l)).toBe("none");
    expect(coverageOf("google", "rain sounds", listing({ title: "Rain", shortDescription: "sounds" }))).toBe("description");
  });

  test("with a live reach of 0 there is no reach impact; without options there is no scorecard", () => {
    const a = option("o1", "Option A", [phrase("rain", "title")], { reach: 50, reachDelta: 50 });
    const [live, first] = candidatesOf(listing({}), [a]);
    expect(scorecardOf("apple", [a], first)).toMatchObject({ reach: 50, covered: 1, total: 1, impact: null });
    expect(scorecardOf("apple", [], live)).toBeNull();
  });
});

describe("a live keyword field that is not visible", () => {
  test("is no loss and no gain: the comparison takes the other side's field", () => {
    const withField = option("o1", "Option A", [phrase("rain", "keywords")], { listing: listing({ title: "Calm", keywords: "rain,ocean" }) });
    const [live, first] = candidatesOf(listing({ title: "Calm" }), [withField]);
    const [a, b] = comparable("apple", live, first);
    expect(a.listing.keywords).toBe("rain,ocean");
    expect(b).toBe(first);
    expect(gainsAndLosses("apple", [withField], a, b)).toEqual({ gained: [], lost: [] });
    // Compared raw, the option would claim the phrase as new.
    expect(gainsAndLosses("apple", [withField], live, first).gained.map((p) => p.phrase)).toEqual(["rain"]);
    // A live field that is known, or Google Play's listing, stays as it is.
    const [known] = candidatesOf(listing({ keywords: "fan" }), [withField]);
    expect(comparable("apple", known, first)[0]).toBe(known);
    expect(comparable("google", live, first)[0]).toBe(live);
  });
});

describe("option titles and changes", () => {
  test("an Option label is named after its lead phrases; another label stays", () => {
    const b = option("b", "Option B", [phrase("white noise", "title", 80), phrase("rain sounds", "subtitle"), phrase("fan", "subtitle", 10)]);
    const c = option("c", "Option C", [phrase("white noise", "title", 80)]);
    const d = option("d", "Option D", [phrase("ocean waves", "title")]);
    const own = option("e", "Your option", [phrase("white noise", "title")]);
    const all = [b, c, d, own];
    expect(optionTitle(b, all)).toBe("White noise + rain sounds");
    expect(optionTitle(d, all)).toBe("Ocean waves in name");
    expect(optionTitle(own, all)).toBe("Your option");
  });

  test("a change that rounds to nothing is flat; lower difficulty is good, lower reach bad", () => {
    expect(changeDisplay(0.4)).toEqual({ text: "\u00b10", tone: "flat" });
    expect(changeDisplay(-3, true)).toEqual({ text: "\u22123", tone: "good" });
    expect(changeDisplay(-3)).toEqual({ text: "\u22123", tone: "bad" });
  });

  test("the choose dialog ticks the two biggest covered phrases, keeping the order among equals", () => {
    const o = option("o", "Option A", [phrase("a", "none", 99), phrase("b", "title", 10), phrase("c", "keywords", 30), phrase("d", "subtitle", 30)]);
    expect(initialCore(o)).toEqual(["c", "d"]);
  });
});

describe("copy, versions and locales", () => {
  test("a phrase missing from an indexed text is Missing, from an App Store text Not used", () => {
    expect(densityStatus(undefined, true)).toBe("missing");
    expect(densityStatus({ phrase: "x", occurrences: 0, density: 0, stuffed: false }, false)).toBe("unused");
    expect(densityStatus({ phrase: "x", occurrences: 7, density: 5, stuffed: true }, false)).toBe("stuffed");
  });

  test.each([
    ["", true],
    ["2", true],
    ["2.4.0", true],
    ["2.4.0.1", false],
    ["2.4b", false],
  ])("the version %j is valid: %s", (version, valid) => {
    expect(validVersion(version)).toBe(valid);
  });

  const draft = (locale: string, status: LocaleDraft["status"], reach: number | null): LocaleDraft => ({
    locale,
    market: "de",
    listing: listing({ locale }),
    candidates: [],
    status,
    stale: false,
    notes: null,
    metrics: { current: null, reach, currentReach: null, reachDelta: null, changes: 0, changedFields: [], keywordsAdded: [], keywordsRemoved: [] },
  });

  test("sorting by reach keeps unmeasured, then pending languages last, whichever the direction", () => {
    const rows = [draft("ja", "pending", null), draft("fr-FR", "ready", null), draft("de-DE", "ready", 10), draft("it", "ready", 30)];
    const order = (descending: boolean) => sortLocales(rows, { key: "reach", descending }).map((d) => d.locale);
    expect(order(true)).toEqual(["it", "de-DE", "fr-FR", "ja"]);
    expect(order(false)).toEqual(["de-DE", "it", "fr-FR", "ja"]);
  });

  test("during a run a failed language stays Failed and the unwritten ones are being written", () => {
    const failed = [{ locale: "JA", reason: "no answer" }];
    expect(rowStatus(draft("ja", "pending", null), failed, true)).toBe("failed");
    expect(rowStatus(draft("it", "pending", null), failed, true)).toBe("queued");
    expect(rowStatus(draft("it", "pending", null), failed, false)).toBe("missing");
    expect(rowStatus(draft("it", "edited", null), failed, true)).toBe("edited");
  });

  test("the unwritten languages' head says the others are saved only where others are", () => {
    const failed = [{ locale: "JA", reason: "no answer" }];
    expect(savedBesides([draft("ja", "ready", null), draft("it", "pending", null)], failed)).toBe(0);
    expect(savedBesides([draft("ja", "pending", null), draft("de-DE", "ready", 1), draft("fr-FR", "edited", 1)], failed)).toBe(2);
    expect(
      [
        [1, 0],
        [1, 2],
        [3, 0],
        [3, 1],
      ].map(([f, s]) => unwrittenText(f, s)),
    ).toEqual([
      "The language wasn't written.",
      "One language wasn't written. The others are saved.",
      "3 languages weren't written.",
      "3 languages weren't written. The others are saved.",
    ]);
  });

  test("languages that failed for one reason are told once, with the checks' words behind Details", () => {
    const refused = (n: number) => `Codex returned an incomplete answer, even after asking it to fix it. Missing or invalid: at /listing/subtitle: must be at most 30 characters long, found ${n}.`;
    const groups = groupFailures([
      { locale: "de-DE", reason: refused(31) },
      { locale: "fr-FR", reason: "The AI agent took too long to answer." },
      { locale: "it", reason: refused(33) },
    ]);
    expect(groups).toEqual([
      { locales: ["de-DE", "it"], text: "The AI's draft broke a store limit: the subtitle is longer than 30 characters. Try again.", details: [`de-DE: ${refused(31)}`, `it: ${refused(33)}`] },
      { locales: ["fr-FR"], text: "The AI agent took too long to answer.", details: [] },
    ]);
  });

  test("the main locale's choices: the main market's, the tracked markets', then en-US, once each", () => {
    const project = { mainMarket: "de", markets: ["us", "de", "ch"] } as ProjectSummary;
    const table = [
      { country: "us", listingLocales: ["en-US", "es-MX"] },
      { country: "de", listingLocales: ["de-DE"] },
      { country: "ch", listingLocales: ["de-DE", "fr-FR"] },
    ] as unknown as Parameters<typeof localeChoices>[1];
    expect(localeChoices(project, table)).toEqual(["de-DE", "en-US", "es-MX", "fr-FR"]);
    expect(localeChoices(project, undefined)).toEqual(["en-US"]);
  });
});

describe("a live listing without text", () => {
  const setup = (over: Partial<Job>) => testJob({ kind: "resync", label: "Set up Tidepool", status: "failed", finishedAt: "2025-03-02T10:00:00Z", ...over });
  const unreached = "could not reach the App Store: transport error: Could not resolve host: itunes.apple.com";

  test.each<[string, Pick<ProjectSummary, "kind" | "store">, Job | null, string]>([
    ["an idea", { kind: "brainstorm", store: "apple" }, null, "This is an idea without a store listing yet. Options will be written from the phrases you track."],
    ["a listing read and empty", { kind: "mine", store: "apple" }, null, "No listing text was found for this app. Options will be written from the phrases you track."],
    ["the App Store out of reach", { kind: "mine", store: "apple" }, setup({ error: unreached }), "The App Store couldn't be reached. Check your internet connection, then try again."],
    ["Google Play out of reach", { kind: "competitor", store: "google" }, setup({ error: "could not reach Google Play: timed out" }), "Google Play couldn't be reached. Check your internet connection, then try again."],
    ["a set-up that failed otherwise, in the engine's words", { kind: "mine", store: "apple" }, setup({ error: "App Store app 123 not found" }), "App Store app 123 not found."],
    ["a set-up that failed for a technical reason", { kind: "mine", store: "apple" }, setup({ error: "database error: disk I/O error" }), failureTexts.resync],
  ])("says why: %s", (_, project, job, text) => {
    expect(emptyListingText(project, job)).toBe(text);
  });

  test("the listing counts as unread while the app's last set-up failed, even with its line closed elsewhere", () => {
    const failed = setup({ id: "j1", error: unreached });
    expect(failedSetup([failed], "p1")).toBe(failed);
    expect(failedSetup([failed], "p2")).toBeNull();
    expect(failedSetup([failed, testJob({ id: "j2", kind: "check", status: "failed", finishedAt: "2025-03-02T11:00:00Z" })], "p1")).toBe(failed);
    const readLater = setup({ id: "j3", status: "done", error: null, finishedAt: "2025-03-02T12:00:00Z" });
    expect(failedSetup([failed, readLater], "p1")).toBeNull();
  });
});

describe("captions and event", () => {
  const apple = { captions: 10, caption: 60, eventName: 30, eventShort: 50, eventLong: 120 };
  const texts = (captions: string[], event: Partial<CreativeTexts["event"]> = {}): CreativeTexts => ({
    captions,
    event: { name: "", shortDescription: "", longDescription: "", ...event },
  });

  test.each<[string, CreativeTexts, string[]]>([
    ["nothing over", texts(["x".repeat(60)], { name: "x".repeat(30), shortDescription: "x".repeat(50), longDescription: "x".repeat(120) }), []],
    ["a caption over by its excess", texts(["ok", "x".repeat(63)]), ["Caption 2 is 3 characters over."]],
    // Characters as the user sees them: one flag is one character here.
    ["code points, not UTF-16 units", texts(["\u{1F1EB}\u{1F1F7}".repeat(30)]), []],
    [
      "too many captions, then each caption, then the event",
      texts([...Array<string>(10).fill("a"), "x".repeat(61)], { name: "x".repeat(31), shortDescription: "x".repeat(51), longDescription: "x".repeat(121) }),
      ["Up to 10 screenshots.", "Caption 11 is 1 characters over.", "Event name is too long.", "Event short description is too long.", "Event long description is too long."],
    ],
  ])("%s", (_, edited, problems) => {
    expect(creativeProblems(edited, apple)).toEqual(problems);
  });

  test("a phrase counts as used as a whole word, in the plural and without accents", () => {
    expect(coverageForm("  Sleep-Sounds, café! ")).toBe(" sleep sound cafe ");
    const written = texts(["Fall asleep to sleep sounds", "Relax"], { name: "Café week", longDescription: "Breathe" });
    expect([...coveredPhrases(written, ["sleep sound", "cafe", "relax", "breath", "sleep timer", "  "])]).toEqual(["sleep sound", "cafe", "relax"]);
  });

  test("writing with AI asks for at least five captions", () => {
    expect(captionsToWrite(texts([]))).toBe(5);
    expect(captionsToWrite(texts(Array<string>(7).fill("a")))).toBe(7);
  });
});
