import { insideShell } from "../../api/backend";
import { commandClient } from "../../api/commandClient";
import type { Action, ExportFile, ExportFormat } from "../../api/types";
import { toast } from "../../ui/toast";
import { downloadBody, exportPath, revealLabel } from "./exportPath";
import { revealFailed } from "./revealFailed";

export type ExportWhat = "board" | "history" | "optimizer";
export type ExportRequest = { projectId: string; what: ExportWhat; format: ExportFormat };

const RELEASE_MS = 1000;

const exportActions = {
  board: "export.board",
  history: "export.history",
  optimizer: "optimizer.export",
} as const satisfies Record<ExportWhat, Action["type"]>;

function exportAction({ projectId, what, format }: ExportRequest): Action {
  return { type: exportActions[what], projectId, format };
}

function download(file: ExportFile): void {
  const { body, type } = downloadBody(file.content, file.mime, file.encoding);
  const url = URL.createObjectURL(new Blob([body], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = file.fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_MS);
}

// Asks the engine for the file, makes sure it is in the exports folder,
// downloads it outside the shell and offers to reveal it.
export async function exportFile(request: ExportRequest): Promise<ExportFile> {
  const file = await commandClient.exportData(request);
  let path = file.path;
  if (!path) {
    // The engine names the file it wrote: a name already taken that day
    // gets a number, so the name alone does not say which file it is.
    const written = await commandClient.dispatch(exportAction(request));
    path = typeof written === "string" ? written : exportPath((await commandClient.appInfo()).dataDir, file.fileName);
  }
  if (!insideShell()) download(file);
  const shown = path;
  // The exports folder lies in a hidden folder: the toast names the whole
  // path and stays until the user is done with it.
  toast.show("success", `Exported ${shown.split(/[\\/]/).pop() ?? file.fileName}`, {
    path: shown,
    sticky: true,
    action: { label: revealLabel, run: () => void commandClient.revealPath(shown).catch((e: unknown) => revealFailed(shown, e)) },
  });
  return { ...file, path };
}
