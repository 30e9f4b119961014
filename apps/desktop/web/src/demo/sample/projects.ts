import type { Folder, Listing, ProjectKind, Store } from "../../api/types";
import { localisedPhrases } from "../sim/localise";
import type { DemoKeyword, DemoProject, KeywordSource, Section } from "../state";
import { defaultMarkets } from "./markets";

const HOUR = 3_600_000;
const DAY = 86_400_000;

export const sampleFolders: Folder[] = [
  { id: "f_wellness", name: "Wellness", order: 0 },
  { id: "f_finance", name: "Finance", order: 1 },
  { id: "f_outdoors", name: "Outdoors", order: 2 },
];

type Seed = {
  id: string;
  store: Store;
  kind: ProjectKind;
  name: string;
  appId: string | null;
  developer: string | null;
  folderId: string | null;
  mainMarket: string;
  extraMarkets?: string[];
  ratingCount: number;
  brief: string;
  listing: Partial<Listing>;
  keywords: [Section, KeywordSource, string[]][];
};

const seeds: Seed[] = [
  {
    id: "p_tidepool", store: "apple", kind: "mine", name: "Tidepool: Sleep Sounds", appId: "6447120031",
    developer: "Low Tide Labs", folderId: "f_wellness", mainMarket: "us", extraMarkets: ["nz", "ie", "at", "ch", "fi", "sg"],
    ratingCount: 18400, brief: "Calm soundscapes and sleep timers for restless sleepers and new parents.",
    listing: { title: "Tidepool: Sleep Sounds", subtitle: "Rain, white noise & ocean waves", keywords: "sleep,sounds,rain,noise,white,brown,ocean,waves,calm,relax,baby,nap", promotionalText: "New: brown noise mixes and a gentle fade-out timer." },
    keywords: [
      ["listing", "console", ["sleep sounds", "white noise", "rain sounds", "ocean waves", "brown noise"]],
      ["idea", "ai", ["sleep tracker", "baby sleep", "meditation", "fall asleep fast", "nature sounds", "fan noise"]],
      ["idea", "manual", ["insomnia relief", "bedtime stories"]],
      ["hidden", "ai", ["asmr"]],
    ],
  },
  {
    id: "p_ledgerly", store: "apple", kind: "mine", name: "Ledgerly – Budget Planner", appId: "1592203378",
    developer: "Ledgerly Inc.", folderId: "f_finance", mainMarket: "us", ratingCount: 6200,
    brief: "Envelope budgeting that keeps couples and freelancers on top of their spending.",
    listing: { title: "Ledgerly – Budget Planner", subtitle: "Envelope budget & expense log", keywords: "budget,money,expense,envelope,savings,bills,finance,spending", promotionalText: "Shared envelopes for couples are here." },
    keywords: [
      ["listing", "console", ["budget planner", "expense tracker", "money manager", "envelope budget"]],
      ["idea", "ai", ["spending tracker", "bill reminder", "savings goals", "personal finance", "debt payoff", "subscription tracker"]],
    ],
  },
  {
    id: "p_driftwood", store: "apple", kind: "competitor", name: "Driftwood Sleep", appId: "1488812090",
    developer: "Driftwood Audio", folderId: "f_wellness", mainMarket: "us", ratingCount: 92000, brief: "",
    listing: { title: "Driftwood Sleep", subtitle: "Sleep sounds and stories" },
    keywords: [["listing", "console", ["sleep sounds", "white noise", "sleep tracker", "rain sounds", "baby sleep"]]],
  },
  {
    id: "p_focusnest", store: "apple", kind: "brainstorm", name: "Habit tracker for ADHD", appId: null,
    developer: null, folderId: null, mainMarket: "us", ratingCount: 0,
    brief: "Gentle habit tracker for adults with ADHD: no streak guilt, body-doubling timer.",
    listing: { title: "" },
    keywords: [["idea", "ai", ["habit tracker", "adhd planner", "routine builder", "focus timer", "daily planner", "adhd app"]]],
  },
  {
    id: "g_trailmark", store: "google", kind: "mine", name: "Trailmark: Hiking Maps", appId: "com.trailmark.hiking",
    developer: "Trailmark GmbH", folderId: "f_outdoors", mainMarket: "de", extraMarkets: ["at", "ch", "se", "no", "dk", "nz"],
    ratingCount: 41000, brief: "Offline topo maps and trail guides for hikers across the Alps and Scandinavia.",
    listing: { title: "Trailmark: Hiking Maps", shortDescription: "Offline topo maps, trail finder and GPS tracking for every hike." },
    keywords: [
      ["listing", "console", ["hiking maps", "offline maps", "trail finder", "gps tracker"]],
      ["idea", "ai", ["topo maps", "backpacking", "trail running", "elevation profile", "national parks", "compass", "route planner"]],
    ],
  },
  {
    id: "g_soussous", store: "google", kind: "mine", name: "Pocket Sous-Chef", appId: "com.soustudio.pocketsouschef",
    developer: "Sous Studio", folderId: null, mainMarket: "us", ratingCount: 8800,
    brief: "Weekly meal plans and a smart grocery list for busy home cooks.",
    listing: { title: "Pocket Sous-Chef", shortDescription: "Plan meals, keep recipes and shop with one smart grocery list." },
    keywords: [
      ["listing", "console", ["recipe app", "meal planner", "grocery list"]],
      ["idea", "ai", ["cooking timer", "recipe keeper", "meal prep", "healthy recipes", "pantry tracker", "dinner ideas"]],
    ],
  },
  {
    id: "g_summitly", store: "google", kind: "competitor", name: "Summitly GPS", appId: "com.summitly.gps",
    developer: "Summitly", folderId: "f_outdoors", mainMarket: "us", ratingCount: 120000, brief: "",
    listing: { title: "Summitly GPS" },
    keywords: [["listing", "console", ["hiking maps", "gps tracker", "offline maps", "topo maps"]]],
  },
];

const emptyListing: Listing = {
  locale: "en-US",
  title: null,
  subtitle: null,
  keywords: null,
  shortDescription: null,
  description: null,
  promotionalText: null,
};

export function sampleProjects(now: number): DemoProject[] {
  return seeds.map((s, order) => ({
    id: s.id,
    store: s.store,
    kind: s.kind,
    name: s.name,
    appId: s.appId,
    iconUrl: null,
    developer: s.developer,
    folderId: s.folderId,
    order,
    markets: [...defaultMarkets[s.store], ...(s.extraMarkets ?? [])],
    mainMarket: s.mainMarket,
    brief: s.brief,
    autoCheck: "inherit",
    checkedAt: new Date(now - (order + 1) * HOUR).toISOString(),
    ratingCount: s.ratingCount,
    listing: { ...emptyListing, ...s.listing },
    epoch: 0,
  }));
}

export function sampleKeywords(projects: DemoProject[], now: number): DemoKeyword[] {
  return seeds.flatMap((s) => {
    const project = projects.find((p) => p.id === s.id)!;
    const labels = s.keywords.flatMap(([section, source, list]) => list.map((label) => ({ section, source, label })));
    return labels.map(({ section, source, label }, n) => ({
      id: `k_${s.id}_${n}`,
      projectId: s.id,
      label,
      source,
      section,
      addedAt: new Date(now - (40 - n) * DAY).toISOString(),
      phrases: localisedPhrases(s.store, label, project.markets),
      overrides: {},
      checked: s.kind === "brainstorm" ? [] : [...project.markets],
    }));
  });
}

export const sampleConsoleApps: Record<Store, { id: string; name: string; bundleId: string; released: boolean }[]> = {
  apple: [
    { id: "6447120031", name: "Tidepool: Sleep Sounds", bundleId: "com.lowtidelabs.tidepool", released: true },
    { id: "1592203378", name: "Ledgerly – Budget Planner", bundleId: "com.ledgerly.budget", released: true },
    { id: "6502231177", name: "Moonlit Journal", bundleId: "com.lowtidelabs.moonlit", released: false },
  ],
  google: [
    { id: "com.trailmark.hiking", name: "Trailmark: Hiking Maps", bundleId: "com.trailmark.hiking", released: true },
    { id: "com.soustudio.pocketsouschef", name: "Pocket Sous-Chef", bundleId: "com.soustudio.pocketsouschef", released: true },
    { id: "com.fieldnotes.birding", name: "Fieldnotes Birding", bundleId: "com.fieldnotes.birding", released: true },
  ],
};
