import { errorDetail, friendlyMessage, normalizeError, type ApiError } from "../../api/errors";
import { toast } from "../../ui/toast";

export const noFileManager = "Nothing on this computer can show the folder. Copy the path to open it yourself:";
export const fileGone = "That file is no longer in the exports folder. Export it again, or look for it here:";

// reveal_path refuses a file that is not (or no longer) in the exports
// folder; a desktop that has nothing to show folders with is unsupported.
function revealText(error: ApiError): string {
  if (error.code === "invalid_input") return fileGone;
  if (error.code === "unsupported" || error.code === "internal") return noFileManager;
  return friendlyMessage(error);
}

// The toast says in words why the file is not shown, stays, and keeps the
// path to copy; the shell's own words sit behind "Details".
export function revealFailed(path: string, failure: unknown): void {
  const error = normalizeError(failure);
  const shown = revealText(error);
  toast.show("error", shown, { path, sticky: true, detail: errorDetail(error, shown) ?? undefined });
}
