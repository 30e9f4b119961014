import type { CopyField, Listing, ListingPatch, Store } from "../../api/types";
import { charCount } from "../../ui/CharCounter";

export type ListingField = "title" | "subtitle" | "keywords" | "short_description" | "description" | "promotional_text";

export const fieldLimits: Record<ListingField, number> = {
  title: 30,
  subtitle: 30,
  keywords: 100,
  short_description: 80,
  description: 4000,
  promotional_text: 170,
};

// A store's listing in display order.
export const listingFields: Record<Store, readonly ListingField[]> = {
  apple: ["title", "subtitle", "keywords", "promotional_text", "description"],
  google: ["title", "short_description", "description"],
};

// The keyword-bearing fields: checked, optimised and compared.
export const optimizerFields: Record<Store, readonly ListingField[]> = {
  apple: ["title", "subtitle", "keywords", "promotional_text"],
  google: ["title", "short_description", "description"],
};

export const copyFields: Record<Store, readonly CopyField[]> = {
  apple: ["description", "promotional_text"],
  google: ["description"],
};

const labels: Record<Store, Partial<Record<ListingField, string>>> = {
  apple: {
    title: "Name",
    subtitle: "Subtitle",
    keywords: "Keyword field",
    promotional_text: "Promotional text",
    description: "Description",
  },
  google: { title: "Title", short_description: "Short description", description: "Full description" },
};

export const fieldLabel = (store: Store, field: ListingField | string): string =>
  labels[store][field as ListingField] ?? field;

type TextKey = Exclude<keyof Listing, "locale">;

export const listingKeys: Record<ListingField, TextKey> = {
  title: "title",
  subtitle: "subtitle",
  keywords: "keywords",
  short_description: "shortDescription",
  description: "description",
  promotional_text: "promotionalText",
};

export const multiLine = (field: ListingField) =>
  field === "description" || field === "promotional_text" || field === "short_description";

export function readField(listing: Listing | null | undefined, field: ListingField): string {
  const value: unknown = listing?.[listingKeys[field]];
  return typeof value === "string" ? value : "";
}

// The App Store's keyword field is read only through a developer account:
// empty in the live listing means unknown, not empty.
export const keywordFieldHidden = (store: Store, listing: Listing | null | undefined): boolean =>
  store === "apple" && readField(listing, "keywords").trim() === "";

export const NOT_VISIBLE = "Not visible. Connect your developer account to read it.";

export const writeField = (listing: Listing, field: ListingField, text: string): Listing => ({
  ...listing,
  [listingKeys[field]]: text,
});

// What the engine takes as a listing's fields: the text ones, without the locale.
export function listingPatch(listing: Listing): ListingPatch {
  const patch: ListingPatch = {};
  for (const key of Object.values(listingKeys)) {
    const value: unknown = listing[key];
    if (typeof value === "string") patch[key] = value;
  }
  return patch;
}

export type ListingCheck = { errors: Partial<Record<ListingField, string>>; warnings: string[] };

const WORD_SPLIT = /[^\p{L}\p{N}]+/u;
const wordsOf = (text: string) => text.toLowerCase().split(WORD_SPLIT).filter((w) => w.length > 1);
const REJECTED = ["iphone", "ipad", "ios", "apple", "app store", "macos", "apple watch", "siri"];

function repeatedWords(listing: Listing): string[] {
  const firstField = new Map<string, ListingField>();
  const repeated: string[] = [];
  for (const field of ["title", "subtitle", "keywords"] as const) {
    for (const word of new Set(wordsOf(readField(listing, field)))) {
      const seen = firstField.get(word);
      if (seen === undefined) firstField.set(word, field);
      else if (seen !== field && !repeated.includes(word)) repeated.push(word);
    }
  }
  return repeated;
}

function rejectedTerms(listing: Listing): string[] {
  const text = `${readField(listing, "title")} ${readField(listing, "subtitle")}`.toLowerCase();
  return REJECTED.filter((term) => new RegExp(`(?<![\\p{L}\\p{N}_])${term}(?![\\p{L}\\p{N}_])`, "u").test(text));
}

// The quick checks of a draft listing before it is saved: over-long fields
// block; repeated and rejected words only warn.
export function checkListing(store: Store, listing: Listing): ListingCheck {
  const errors: ListingCheck["errors"] = {};
  for (const field of optimizerFields[store]) {
    const limit = fieldLimits[field];
    if (charCount(readField(listing, field)) > limit) errors[field] = `${fieldLabel(store, field)} is over ${limit} characters.`;
  }
  const warnings: string[] = [];
  if (store === "apple") {
    const repeated = repeatedWords(listing);
    if (repeated.length > 0) {
      warnings.push(`Repeated across fields: ${repeated.join(", ")}. The store counts each word once, so repeats waste characters.`);
    }
    const terms = rejectedTerms(listing);
    if (terms.length > 0) warnings.push(`Apple rejects names and subtitles that use ${terms.map((t) => `"${t}"`).join(", ")}.`);
  }
  return { errors, warnings };
}

export const hasErrors = (check: ListingCheck) => Object.keys(check.errors).length > 0;

