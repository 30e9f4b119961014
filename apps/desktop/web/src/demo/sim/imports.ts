import type { ImportFormat, ImportPreview } from "../../api/types";
import { parseCsv } from "../../format/csv";
import { fail } from "../errors";

const KEYWORD = ["keyword", "phrase", "term"];
const APP = ["app", "app name", "application"];
const COUNTRY = ["country", "market", "storefront"];

export const SAMPLE_FILE = { name: "keywords.csv", content: "keyword,country\nsleep sounds,us\nwhite noise,us\nrain sounds,gb\nbaby sleep,de\n" };

// The sample data the "Astro on this Mac" import reads.
export const astroApps = [
  { appId: "6447120031", name: "Tidepool: Sleep Sounds", phrases: ["sleep sounds", "thunder sleep", "ocean waves sleep"] },
  { appId: "6502231177", name: "Moonlit Journal", phrases: ["night journal", "dream diary"] },
];
const ASTRO_COUNTRIES = ["us", "gb", "de"];

export const baseName = (path: string) => path.split(/[\\/]/).pop() ?? path;

const distinct = (values: string[]) => [...new Set(values.map((v) => v.trim()).filter(Boolean))];

export function readKeywordColumn(content: string): { header: string[]; rows: string[][]; keyword: number } {
  const [header = [], ...rows] = parseCsv(content);
  const names = header.map((h) => h.trim().toLowerCase());
  return { header: names, rows, keyword: names.findIndex((h) => KEYWORD.includes(h)) };
}

// What an import would bring in, without changing anything.
export function previewImport(fileName: string, content: string, format: ImportFormat): ImportPreview {
  if (format === "astro" && !fileName.trim() && !content) {
    const keywords = distinct(astroApps.flatMap((a) => a.phrases));
    return {
      format,
      rows: astroApps.reduce((n, a) => n + a.phrases.length * ASTRO_COUNTRIES.length, 0),
      apps: astroApps.map((a) => a.name),
      keywords,
      countries: ASTRO_COUNTRIES,
      skipped: 0,
    };
  }
  const { header, rows, keyword } = readKeywordColumn(content);
  if (keyword < 0) fail("invalid_input", `${fileName} needs a "keyword" column in the first row.`);
  const column = (names: string[]) => {
    const at = header.findIndex((h) => names.includes(h));
    return at < 0 ? [] : distinct(rows.map((r) => r[at] ?? ""));
  };
  return {
    format,
    rows: rows.length,
    keywords: column(KEYWORD),
    apps: column(APP),
    countries: column(COUNTRY).map((c) => c.toLowerCase()),
    skipped: rows.filter((r) => !(r[keyword] ?? "").trim()).length,
  };
}
