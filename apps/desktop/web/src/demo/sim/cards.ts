import type { AppSummary, Cell, Store, TermResult } from "../../api/types";
import type { DemoProject } from "../state";
import { hashSeed, pick, stream } from "./random";

const NAMES = ["Lumo", "Nocturne", "Halcyon", "Pebble", "Quill", "Orbit", "Kestrel", "Mosaic", "Juniper", "Atlas",
  "Fable", "Sprout", "Vela", "Meridian", "Tandem", "Bramble", "Cinder", "Harbor", "Lark", "Mistral"];
const SUFFIXES = ["Pro", "Plus", "Studio", "Daily", "Pocket", "Go", "Lite", "HQ", "Kit", "Mate"];

const titleCase = (phrase: string) => phrase.replace(/(^|\s)(\p{L})/gu, (_m, space: string, letter: string) => space + letter.toUpperCase());

export function storeUrl(store: Store, id: string, country: string): string {
  return store === "apple"
    ? `https://apps.apple.com/${country}/app/id${id}`
    : `https://play.google.com/store/apps/details?id=${id}&gl=${country.toUpperCase()}`;
}

// A made-up rival app, the same for the same seed.
export function generatedCard(store: Store, seed: string, phrase: string): AppSummary {
  const draw = stream(seed);
  const name = pick(NAMES, draw());
  const form = Math.floor(draw() * 3);
  const title = titleCase(phrase);
  const suffix = form === 0 ? "" : pick(SUFFIXES, draw());
  const shown = form === 0 ? `${name}: ${title}` : form === 1 ? `${title} ${suffix}` : `${name} ${suffix}`;
  const ratingCount = Math.round(draw() ** 2.5 * 400000) + 40;
  const rating = Math.round((3.6 + 1.3 * draw()) * 10) / 10;
  const installs = store === "google" ? 10 ** (3 + Math.floor(5 * draw())) : null;
  const id =
    store === "apple"
      ? String(1000000000 + (hashSeed(seed) % 899999999))
      : `com.${name.toLowerCase()}.${phrase.replace(/\W/g, "").slice(0, 10) || "app"}`;
  return {
    store,
    id,
    name: shown,
    subtitle: form === 2 ? `${title} made simple` : null,
    developer: `${name} Apps`,
    iconUrl: null,
    storeUrl: storeUrl(store, id, "us"),
    genre: null,
    ratingCount,
    rating,
    installs,
  };
}

export function ownCard(project: DemoProject): AppSummary {
  return {
    store: project.store,
    id: project.appId ?? project.id,
    name: project.name,
    subtitle: project.listing.subtitle ?? project.listing.shortDescription,
    developer: project.developer,
    iconUrl: null,
    storeUrl: project.appId ? storeUrl(project.store, project.appId, project.mainMarket) : null,
    genre: null,
    ratingCount: project.ratingCount,
    rating: 4.6,
    installs: project.store === "google" ? 1000000 : null,
  };
}

function matchesOf(name: string, phrase: string) {
  const lower = name.toLowerCase();
  const words = phrase.toLowerCase().split(/\s+/).filter((w) => w.length > 1);
  const matches = words.flatMap((w) => {
    const start = lower.indexOf(w);
    return start < 0 ? [] : [{ field: "title" as const, start, end: start + w.length }];
  });
  const relevance = words.length > 0 && matches.length === words.length ? 1 : matches.length > 0 ? 0.5 : 0;
  return { matches, relevance };
}

// The ten leading apps of a checked cell; the project holds its own rank.
export function topTen(project: DemoProject, cell: Cell, market: string): TermResult[] {
  const results: TermResult[] = [];
  for (let position = 1; position <= 10; position++) {
    const isMine = cell.rank === position;
    const app = isMine ? ownCard(project) : generatedCard(project.store, `${cell.phrase}|${market}|${position}`, cell.phrase);
    results.push({ position, app, isMine, ...matchesOf(app.name, cell.phrase) });
  }
  return results;
}
