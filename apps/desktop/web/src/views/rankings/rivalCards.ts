import type { CompetitorRow } from "../../api/types";

// Rivals ahead on at least one phrase, most often ahead first, one card per app.
export function rivalCards(rows: readonly CompetitorRow[]): CompetitorRow[] {
  const seen = new Set<string>();
  return rows
    .filter((r) => r.aheadCount > 0)
    .sort((a, b) => b.aheadCount - a.aheadCount)
    .filter((r) => {
      const known = seen.has(`id:${r.app.id}`) || seen.has(`name:${r.app.name}`);
      seen.add(`id:${r.app.id}`);
      seen.add(`name:${r.app.name}`);
      return !known;
    });
}

// Lower-case words of two or more letters or digits, in order, once each.
export function wordSet(text: string): string[] {
  const words = text.toLowerCase().split(/[^\p{L}\p{N}]+/u).filter((w) => [...w].length > 1);
  return [...new Set(words)];
}

export type WordCompare = { shared: string[]; onlyMine: string[]; onlyTheirs: string[] };

export function compareWords(mine: string, theirs: string): WordCompare {
  const a = wordSet(mine);
  const b = wordSet(theirs);
  return { shared: a.filter((w) => b.includes(w)), onlyMine: a.filter((w) => !b.includes(w)), onlyTheirs: b.filter((w) => !a.includes(w)) };
}

// The text split at white space, each piece marked when it is a shared word.
export const highlightPieces = (text: string, shared: readonly string[]) =>
  text.split(/(\s+)/).map((piece) => ({ piece, marked: shared.includes(piece.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "")) }));
