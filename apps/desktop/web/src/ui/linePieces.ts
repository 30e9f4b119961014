const one = (n: number) => n.toFixed(1);

// Polylines "x,y x,y" over a series; a missing value breaks the line.
export function linePieces(values: readonly (number | null)[], x: (i: number) => number, y: (value: number) => number): string[] {
  const pieces: string[] = [];
  let piece: string[] = [];
  values.forEach((value, i) => {
    if (value === null) {
      if (piece.length) pieces.push(piece.join(" "));
      piece = [];
      return;
    }
    piece.push(`${one(x(i))},${one(y(value))}`);
  });
  if (piece.length) pieces.push(piece.join(" "));
  return pieces;
}
