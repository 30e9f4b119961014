import type { MatchRange } from "../../api/types";

export type Piece = { text: string; marked: boolean };

// The name split at its title matches; overlapping ranges keep the first.
export function titlePieces(name: string, matches: readonly MatchRange[]): Piece[] {
  const ranges = matches.filter((m) => m.field === "title").sort((a, b) => a.start - b.start);
  const pieces: Piece[] = [];
  let at = 0;
  for (const range of ranges) {
    if (range.start < at) continue;
    if (range.start > at) pieces.push({ text: name.slice(at, range.start), marked: false });
    pieces.push({ text: name.slice(range.start, range.end), marked: true });
    at = range.end;
  }
  if (at < name.length) pieces.push({ text: name.slice(at), marked: false });
  return pieces;
}
