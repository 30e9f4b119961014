import type { ExportFile, ExportFormat, Listing } from "../../api/types";
import type { DemoState } from "../state";
import { readOptimizer } from "./actions";

const quoted = (cell: string | null) => `"${(cell ?? "").replace(/"/g, '""')}"`;
const row = (l: Listing) => [l.locale, l.title, l.subtitle, l.keywords, l.shortDescription, l.promotionalText].map(quoted).join(",");

// The studio's document as JSON, or its chosen listing and every language as CSV.
export function listingExport(state: DemoState, projectId: string, base: string, day: string, format: ExportFormat): ExportFile {
  const optimizer = readOptimizer(state, projectId);
  if (format === "json") {
    return { fileName: `${base}-listing-${day}.json`, mime: "application/json", content: JSON.stringify(optimizer, null, 2), path: null, encoding: "utf8" };
  }
  const chosen = optimizer.options.find((o) => o.id === optimizer.chosenOptionId);
  const lines = [
    "locale,title,subtitle,keywords,short_description,promotional_text",
    ...(chosen ? [row(chosen.listing)] : []),
    ...optimizer.locales.map((d) => row(d.listing)),
  ];
  return { fileName: `${base}-listing-${day}.csv`, mime: "text/csv", content: lines.join("\n"), path: null, encoding: "utf8" };
}
