// The exports folder's file path, with the data folder's own separator.
export function exportPath(dataDir: string, fileName: string): string {
  const sep = dataDir.includes("\\") && !dataDir.includes("/") ? "\\" : "/";
  const base = dataDir.replace(/[\\/]+$/, "");
  return `${base}${sep}exports${sep}${fileName}`;
}

// What the file manager's reveal is called on Linux.
export const revealLabel = "Show in folder";

// The file's bytes and type, decoding base64 content.
export function downloadBody(content: string, mime: string, encoding: string): { body: BlobPart; type: string } {
  const base64 = encoding === "base64" || mime.endsWith(";base64");
  const type = mime.replace(/;base64$/, "");
  if (!base64) return { body: content, type };
  const bytes = Uint8Array.from(atob(content), (c) => c.charCodeAt(0));
  return { body: bytes, type };
}
