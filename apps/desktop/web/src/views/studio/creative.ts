import type { CreativeDraft, CreativeEvent, CreativeLimits, Store } from "../../api/types";
import { charCount } from "../../ui/CharCounter";

// The texts the user edits: the draft's captions and event.
export type CreativeTexts = { captions: string[]; event: CreativeEvent };

export const creativeLabels: Record<
  Store,
  { card: string; group: string; name: string; short: string; long: string; hint: string }
> = {
  apple: {
    card: "Screenshots and in-app event",
    group: "In-app event",
    name: "Event name",
    short: "Short description",
    long: "Long description",
    hint: "In-app event names and descriptions are indexed for search. Captions sell the screenshots: work your target phrases in naturally.",
  },
  google: {
    card: "Screenshots and promotional content",
    group: "Promotional content",
    name: "Event title",
    short: "Tagline",
    long: "Event details",
    hint: "Promotional content shows in Play search and on your listing for the event's run. Captions sell the screenshots: work your target phrases in naturally.",
  },
};

export const textsOf = (draft: CreativeDraft): CreativeTexts => ({ captions: draft.captions, event: draft.event });

// At least five captions are asked for, more when the draft already has more.
export const captionsToWrite = (texts: CreativeTexts) => Math.max(texts.captions.length, 5);

// What stops a save, in the order the user reads the card.
export function creativeProblems(texts: CreativeTexts, limits: CreativeLimits): string[] {
  const problems: string[] = [];
  if (texts.captions.length > limits.captions) problems.push(`Up to ${limits.captions} screenshots.`);
  texts.captions.forEach((caption, i) => {
    const over = charCount(caption) - limits.caption;
    if (over > 0) problems.push(`Caption ${i + 1} is ${over} characters over.`);
  });
  const { name, shortDescription, longDescription } = texts.event;
  if (charCount(name) > limits.eventName) problems.push("Event name is too long.");
  if (charCount(shortDescription) > limits.eventShort) problems.push("Event short description is too long.");
  if (charCount(longDescription) > limits.eventLong) problems.push("Event long description is too long.");
  return problems;
}

// Lower case without accents, words of letters and digits, a plural "s"
// dropped from longer words, with a space at both ends so that a search
// for " word " matches whole words only.
export function coverageForm(text: string): string {
  const words = text
    .toLowerCase()
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .split(" ")
    .filter((w) => w !== "")
    .map((w) => (w.length > 3 && w.endsWith("s") ? w.slice(0, -1) : w));
  return ` ${words.join(" ")} `;
}

// The measured phrases that the captions and event texts use.
export function coveredPhrases(texts: CreativeTexts, phrases: readonly string[]): Set<string> {
  const { name, shortDescription, longDescription } = texts.event;
  const searched = coverageForm([...texts.captions, name, shortDescription, longDescription].join(" \n "));
  return new Set(
    phrases.filter((phrase) => {
      const form = coverageForm(phrase);
      return form.trim() !== "" && searched.includes(form);
    }),
  );
}

// The draft as the engine keeps a save: every text trimmed.
export function savedDraft(draft: CreativeDraft, texts: CreativeTexts): CreativeDraft {
  const { name, shortDescription, longDescription } = texts.event;
  return {
    ...draft,
    captions: texts.captions.map((c) => c.trim()),
    event: { name: name.trim(), shortDescription: shortDescription.trim(), longDescription: longDescription.trim() },
  };
}
