import type { ErrorCode, ImportFormat } from "../../api/types";

// A file the panel holds: picked (with a path), dropped (content only, no
// path) or the Astro database (empty path and content).
export type ChosenFile = { fileName: string; content: string; path: string | null };

export const ASTRO_FILE: ChosenFile = { fileName: "Astro on this Mac", content: "", path: "" };

export const isAstroDatabase = (file: ChosenFile) => file.path === "" && file.content === "";

export const formatOf = (file: ChosenFile): ImportFormat =>
  isAstroDatabase(file) || /astro/i.test(file.fileName) ? "astro" : "csv";

export const PREVIEW_CHIPS = 18;

export function astroError(code: ErrorCode, message: string): string {
  if (code === "not_found") return "Astro isn't installed on this Mac, or it hasn't saved any keywords yet.";
  if (code === "invalid_input") return `Couldn't read Astro's data: ${message}`;
  return message;
}
