import type { ExportFile, ExportFormat } from "../../api/types";
import { toCsv } from "../../format/csv";
import { findProject } from "../actions/lookup";
import type { DemoState } from "../state";
import { listingExport } from "../studio/exportListing";
import { boardOf } from "./board";
import { base64, workbook } from "./xlsx";

const XLSX_MIME = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

export type ExportWhat = "board" | "history" | "optimizer";

const slug = (name: string) => name.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, "-").replace(/^-|-$/g, "") || "app";

function table(state: DemoState, projectId: string, what: ExportWhat): string[][] {
  const board = boardOf(state, projectId);
  const rows = board.sections.filter((s) => s.id !== "hidden").flatMap((s) => s.rows);
  if (what === "history") {
    const lines = rows.flatMap((r) =>
      Object.entries(r.cells).flatMap(([market, cell]) =>
        cell.history.map((p) => [r.label, market, cell.phrase, p.day, p.rank === null ? "" : String(p.rank)]),
      ),
    );
    return [["keyword", "market", "phrase", "day", "rank"], ...lines];
  }
  const lines = rows.flatMap((r) =>
    Object.entries(r.cells).map(([market, c]) => [
      r.label,
      market,
      c.phrase,
      c.rank === null ? "" : String(c.rank),
      c.estimate.volume === null ? "" : String(c.estimate.volume),
      c.estimate.difficulty === null ? "" : String(c.estimate.difficulty),
      c.verdict,
    ]),
  );
  return [["keyword", "market", "phrase", "rank", "volume", "difficulty", "verdict"], ...lines];
}

// The demo writes nothing to disk: the page hands the file to the browser.
export function exportOf(state: DemoState, projectId: string, what: ExportWhat, format: ExportFormat): ExportFile {
  const project = findProject(state, projectId);
  const day = new Date().toISOString().slice(0, 10);
  if (what === "optimizer") return listingExport(state, projectId, slug(project.name), day, format);
  const noun = what === "board" ? "rankings" : "rank-history";
  const rows = table(state, projectId, what);
  const fileName = `${slug(project.name)}-${noun}-${day}.${format}`;
  if (format === "xlsx") return { fileName, mime: XLSX_MIME, content: base64(workbook(noun, rows)), path: null, encoding: "base64" };
  const content = format === "json" ? JSON.stringify(rows) : toCsv(rows);
  return { fileName, mime: format === "json" ? "application/json" : "text/csv", content, path: null, encoding: "utf8" };
}
