import type { ApiError } from "../../api/errors";
import type { ImportFormat } from "../../api/types";

// A file the panel holds: picked (with a path), dropped (content only, no
// path) or the Astro database (empty path and content).
export type ChosenFile = { fileName: string; content: string; path: string | null };

export const ASTRO_FILE: ChosenFile = { fileName: "Astro on this Mac", content: "", path: "" };

export const isAstroDatabase = (file: ChosenFile) => file.path === "" && file.content === "";

export const formatOf = (file: ChosenFile): ImportFormat =>
  isAstroDatabase(file) || /astro/i.test(file.fileName) ? "astro" : "csv";

export const PREVIEW_CHIPS = 18;

// Astro's database read: where it is missing the page says so in Astro's
// terms; any other failure is shown as every other.
export function astroError(error: ApiError): string | ApiError {
  if (error.code === "not_found") return "Astro isn't installed on this computer, or it hasn't saved any keywords yet.";
  if (error.code === "invalid_input") return `Couldn't read Astro's data: ${error.message}`;
  return error;
}
