import type { Board, BoardRow, SectionId } from "../../api/types";

export const sectionLabels: Record<SectionId, string> = { listing: "Listing", idea: "Ideas", hidden: "Hidden" };

// Every row outside the hidden section, in board order.
export const visibleRows = (board: Board): BoardRow[] =>
  board.sections.filter((s) => s.id !== "hidden").flatMap((s) => s.rows);

export const rowCount = (board: Board) => board.sections.reduce((n, s) => n + s.rows.length, 0);
