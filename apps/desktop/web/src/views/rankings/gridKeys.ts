export type Position = { r: number; c: number };

const PAGE = 5;

const clampTo = (value: number, count: number) => Math.max(0, Math.min(count - 1, value));

// The one cell in the tab order: the remembered one, clamped; else the first.
export const tabStop = (remembered: Position | null, rows: number, cols: number): Position =>
  remembered ? { r: clampTo(remembered.r, rows), c: clampTo(remembered.c, cols) } : { r: 0, c: 0 };

// Where a key moves the focus in a grid of rows × cols; null for other keys.
export function moveFocus(at: Position, key: string, rows: number, cols: number, ctrl: boolean): Position | null {
  const to = (r: number, c: number) => ({ r: clampTo(r, rows), c: clampTo(c, cols) });
  switch (key) {
    case "ArrowUp":
      return to(at.r - 1, at.c);
    case "ArrowDown":
      return to(at.r + 1, at.c);
    case "ArrowLeft":
      return to(at.r, at.c - 1);
    case "ArrowRight":
      return to(at.r, at.c + 1);
    case "Home":
      return ctrl ? to(0, 0) : to(at.r, 0);
    case "End":
      return ctrl ? to(rows - 1, cols - 1) : to(at.r, cols - 1);
    case "PageUp":
      return to(at.r - PAGE, at.c);
    case "PageDown":
      return to(at.r + PAGE, at.c);
    default:
      return null;
  }
}
