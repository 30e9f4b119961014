import type { Listing, LocaleCandidate, LocaleDraft, LocaleMetrics, OptimizerState, Store } from "../../api/types";
import { marketTable } from "../sample/markets";
import { estimateOf } from "../sim/estimate";
import { localisedPhrase } from "../sim/localise";
import type { DemoProject } from "../state";
import { composeListing, wordsOf } from "./listing";

// Every listing locale of each store with its home country.
const LOCALE_HOMES: Record<Store, string> = {
  apple:
    "ar-SA sa,bn-BD in,ca es,zh-Hans cn,zh-Hant tw,hr hr,cs cz,da dk,nl-NL nl,en-AU au,en-CA ca,en-GB gb,en-US us,fi fi,fr-FR fr,fr-CA ca,de-DE de,el gr,gu-IN in,he il,hi in,hu hu,id id,it it,ja jp,kn-IN in,ko kr,ms my,ml-IN in,mr-IN in,no no,or-IN in,pa-IN in,pl pl,pt-BR br,pt-PT pt,ro ro,ru ru,sk sk,sl-SI si,es-MX mx,es-ES es,sv se,ta-IN in,te-IN in,th th,tr tr,uk ua,ur-PK pk,vi vn",
  google:
    "ar sa,ca es,cs-CZ cz,da-DK dk,de-DE de,el-GR gr,en-AU au,en-CA ca,en-GB gb,en-IN in,en-SG sg,en-US us,en-ZA za,es-419 mx,es-ES es,es-US us,fi-FI fi,fil ph,fr-CA ca,fr-FR fr,hi-IN in,hr hr,hu-HU hu,id id,it-IT it,iw-IL il,ja-JP jp,ko-KR kr,ms my,ms-MY my,nl-NL nl,no-NO no,pl-PL pl,pt-BR br,pt-PT pt,ro ro,ru-RU ru,sk sk,sl si,sv-SE se,th th,tr-TR tr,uk ua,ur pk,vi vn,zh-CN sg,zh-HK hk,zh-TW tw",
};

export const storeLocales = (store: Store): [string, string][] =>
  LOCALE_HOMES[store].split(",").map((pair) => pair.split(" ") as [string, string]);

const firstLocale = (store: Store, country: string) => marketTable[store].find((m) => m.country === country)?.listingLocales[0];

export type Target = { locale: string; market: string };

export function localizeTargets(
  project: DemoProject,
  state: OptimizerState,
  { locales, remaining, scope }: { locales?: string[]; remaining?: boolean; scope?: string },
): Target[] {
  if (!state.chosenOptionId) return [];
  const main = state.mainLocale ?? "en-US";
  const others = project.markets.filter((m) => m !== project.mainMarket);
  const wanted =
    locales && locales.length > 0
      ? locales
      : scope === "all"
        ? storeLocales(project.store).map(([l]) => l).filter((l) => l !== main)
        : others.map((m) => firstLocale(project.store, m)).filter((l): l is string => Boolean(l));
  const marketOf = (locale: string) => {
    const own = project.markets.find((m) => firstLocale(project.store, m) === locale);
    const home = storeLocales(project.store).find(([l]) => l.toLowerCase() === locale.replace("_", "-").toLowerCase())?.[1];
    return own ?? home ?? project.mainMarket;
  };
  const seen = new Set([main.toLowerCase()]);
  const targets: Target[] = [];
  const add = (locale: string, market: string) => {
    if (seen.has(locale.toLowerCase())) return;
    seen.add(locale.toLowerCase());
    targets.push({ locale, market });
  };
  for (const l of wanted) add(l, marketOf(l));
  if (!remaining) return targets;
  for (const f of state.failedLocales) add(f.locale, state.locales.find((d) => d.locale === f.locale)?.market ?? project.mainMarket);
  for (const d of state.locales.filter((x) => x.status === "pending")) add(d.locale, d.market);
  const failed = (l: string) => state.failedLocales.some((f) => f.locale.toLowerCase() === l.toLowerCase());
  const finished = (l: string) => state.locales.some((d) => d.locale.toLowerCase() === l.toLowerCase() && d.status !== "pending");
  return targets.filter((t) => failed(t.locale) || !finished(t.locale));
}

const emptyMetrics = (): LocaleMetrics => ({
  current: null,
  reach: null,
  currentReach: null,
  reachDelta: null,
  changes: 0,
  changedFields: [],
  keywordsAdded: [],
  keywordsRemoved: [],
});

export const pendingDraft = ({ locale, market }: Target): LocaleDraft => ({
  locale,
  market,
  listing: { locale, title: null, subtitle: null, keywords: null, shortDescription: null, description: null, promotionalText: null },
  candidates: [],
  status: "pending",
  stale: false,
  notes: null,
  metrics: emptyMetrics(),
});

function candidatesFor(store: Store, keyword: string, market: string): LocaleCandidate[] {
  const translation = localisedPhrase(store, keyword, market);
  const translated = translation.toLowerCase() !== keyword.toLowerCase();
  const phrases = [...new Set([translation, keyword, `${translation} app`])];
  const options = phrases.map((phrase): LocaleCandidate => {
    if (phrase.endsWith(" app")) return { phrase, volume: null, difficulty: null, rank: null, score: null, picked: false };
    const e = estimateOf(store, phrase, market);
    const f = translated && phrase === keyword ? 0.6 : 1;
    return { phrase, volume: e.volume, difficulty: e.difficulty, rank: null, score: Math.round((e.volume ?? 0) * (1 - (e.difficulty ?? 0) / 200) * f), picked: false };
  });
  const best = Math.max(...options.map((o) => o.score ?? -1));
  return options.map((o) => ({ ...o, picked: o.score !== null && o.score === best }));
}

export function composeLocale(project: DemoProject, state: OptimizerState, draft: Pick<LocaleDraft, "locale" | "market" | "candidates">): Listing {
  const chosen = state.options.find((o) => o.id === state.chosenOptionId);
  const picked = draft.candidates.map((g) => g.options.find((o) => o.picked)?.phrase ?? g.keyword);
  const extra = wordsOf(chosen?.listing.keywords).map((w) => localisedPhrase(project.store, w, draft.market));
  return composeListing(project, [...new Set([...picked, ...state.corePhrases, ...extra])], draft.locale);
}

export function writeDraft(project: DemoProject, state: OptimizerState, { locale, market }: Target): LocaleDraft {
  const candidates = state.corePhrases.map((keyword) => ({ keyword, options: candidatesFor(project.store, keyword, market) }));
  const listing = composeLocale(project, state, { locale, market, candidates });
  return { locale, market, listing, candidates, status: "ready", stale: false, notes: null, metrics: emptyMetrics() };
}

const norm = (text: string | null | undefined) => (text ?? "").trim().replace(/\s+/g, " ").toLowerCase();
const COMPARED: Record<Store, [string, keyof Listing][]> = {
  apple: [
    ["title", "title"],
    ["subtitle", "subtitle"],
    ["promotional_text", "promotionalText"],
  ],
  google: [
    ["title", "title"],
    ["short_description", "shortDescription"],
    ["description", "description"],
  ],
};

// A simulated live listing for every other tracked market's language.
function liveListing(project: DemoProject, state: OptimizerState, draft: LocaleDraft): Listing | null {
  if (draft.locale === state.mainLocale) return project.listing;
  if (draft.status === "pending") return null;
  const others = project.markets.filter((m) => m !== project.mainMarket);
  const at = others.findIndex((m) => firstLocale(project.store, m) === draft.locale);
  if (at < 0 || at % 2 !== 0) return null;
  const words = wordsOf(draft.listing.keywords);
  const first = wordsOf(draft.listing.title)[0] ?? "";
  return {
    ...draft.listing,
    subtitle: `${first} & more`,
    shortDescription: `${first} for everyone`,
    keywords: [...words.slice(2), "old", "legacy"].join(","),
  };
}

function reachOf(candidates: LocaleDraft["candidates"], listing: Listing | null): number {
  if (!listing) return 0;
  const have = new Set(wordsOf([listing.title, listing.subtitle, listing.keywords, listing.shortDescription].join(" ")));
  let sum = 0;
  for (const c of candidates.flatMap((g) => g.options)) {
    if (c.volume === null || c.difficulty === null) continue;
    if (wordsOf(c.phrase).every((w) => have.has(w))) sum += (c.volume * (100 - c.difficulty)) / 100;
  }
  return Math.round(sum);
}

export function withMetrics(project: DemoProject, state: OptimizerState, draft: LocaleDraft): LocaleDraft {
  if (draft.status === "pending") return { ...draft, metrics: emptyMetrics() };
  const current = liveListing(project, state, draft);
  const changedFields = COMPARED[project.store]
    .filter(([, key]) => {
      const mine = norm(draft.listing[key]);
      return mine !== "" && (current === null || mine !== norm(current[key]));
    })
    .map(([field]) => field);
  const mine = new Set(wordsOf(draft.listing.keywords).length ? (draft.listing.keywords ?? "").split(",").map(norm).filter(Boolean) : []);
  const theirs = new Set((current?.keywords ?? "").split(",").map(norm).filter(Boolean));
  const apple = project.store === "apple";
  const keywordsAdded = apple ? [...mine].filter((k) => !theirs.has(k)).sort() : [];
  const keywordsRemoved = apple && current ? [...theirs].filter((k) => !mine.has(k)).sort() : [];
  const measured = draft.candidates.some((g) => g.options.some((o) => o.volume !== null && o.difficulty !== null));
  const reach = measured ? reachOf(draft.candidates, draft.listing) : null;
  const currentReach = measured ? reachOf(draft.candidates, current) : null;
  return {
    ...draft,
    metrics: {
      current,
      reach,
      currentReach,
      reachDelta: reach !== null && currentReach !== null ? reach - currentReach : null,
      changes: changedFields.length + keywordsAdded.length + keywordsRemoved.length,
      changedFields,
      keywordsAdded,
      keywordsRemoved,
    },
  };
}
