export type Rect = { top: number; left: number; right: number; bottom: number };
export type Placement = "below" | "right";

const GAP_BELOW = 6;
const GAP_RIGHT = 8;
const MARGIN = 12;
export const UNMEASURED_HEIGHT = 200;

// Where a popover of the given size goes next to its anchor, kept inside
// the window with a 12 px margin.
export function popoverPosition(
  anchor: Rect,
  placement: Placement,
  width: number,
  height: number,
  window: { width: number; height: number },
): { top: number; left: number } {
  let top = placement === "below" ? anchor.bottom + GAP_BELOW : anchor.top;
  let left = placement === "below" ? anchor.left : anchor.right + GAP_RIGHT;
  if (left + width > window.width - MARGIN) {
    left = placement === "right" ? anchor.left - width - GAP_RIGHT : window.width - width - MARGIN;
  }
  if (top + height > window.height - MARGIN) top = Math.max(MARGIN, window.height - height - MARGIN);
  return { top, left: Math.max(MARGIN, left) };
}
