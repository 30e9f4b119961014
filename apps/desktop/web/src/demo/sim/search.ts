import type { AppSummary, Store } from "../../api/types";
import type { Memory } from "../context";
import { fail, unreachableText } from "../errors";
import { readAppId } from "../storeLink";
import type { DemoState } from "../state";
import { generatedCard, ownCard } from "./cards";

const PACKAGE = /^[A-Za-z]\w*(\.\w+)+$/;
const GENERATED = 8;
const SHOWN = 10;

const looksLikeId = (store: Store, term: string) =>
  /^https?:\/\//i.test(term) || /^\d{6,}$/.test(term) || (store === "google" && PACKAGE.test(term));

// Store search: an id or link finds that app; words find own apps first.
export function searchStore(state: DemoState, memory: Memory, store: Store, term: string, country: string): AppSummary[] {
  const text = term.trim();
  if (!text) return [];
  if (memory.offline) fail("network_error", unreachableText(store));
  const own = state.projects.filter((p) => p.store === store && p.appId);
  let cards: AppSummary[];
  if (looksLikeId(store, text)) {
    const id = readAppId(store, text);
    const mine = own.find((p) => p.appId === id);
    cards = [mine ? ownCard(mine) : { ...generatedCard(store, `${store}|${id}`, "app"), id }];
  } else {
    const lower = text.toLowerCase();
    const matching = own.filter((p) => p.name.toLowerCase().includes(lower)).map(ownCard);
    const made = Array.from({ length: GENERATED }, (_v, n) => generatedCard(store, `${store}|${country}|${text}|${n}`, text));
    cards = [...matching, ...made].slice(0, SHOWN);
  }
  // Adding a found app later takes its name from here.
  for (const card of cards) {
    memory.lookup.set(`${store}:${card.id}`, {
      name: card.name,
      developer: card.developer,
      ratingCount: card.ratingCount,
      subtitle: card.subtitle,
    });
  }
  return cards;
}
