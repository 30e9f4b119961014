// The exports folder's file path, with the data folder's own separator.
export function exportPath(dataDir: string, fileName: string): string {
  const sep = dataDir.includes("\\") && !dataDir.includes("/") ? "\\" : "/";
  const base = dataDir.replace(/[\\/]+$/, "");
  return `${base}${sep}exports${sep}${fileName}`;
}

export const revealLabel = (platform: string) => (/win/i.test(platform) ? "Show in Explorer" : "Show in Finder");

// The file's bytes and type, decoding base64 content.
export function downloadBody(content: string, mime: string, encoding: string): { body: BlobPart; type: string } {
  const base64 = encoding === "base64" || mime.endsWith(";base64");
  const type = mime.replace(/;base64$/, "");
  if (!base64) return { body: content, type };
  const bytes = Uint8Array.from(atob(content), (c) => c.charCodeAt(0));
  return { body: bytes, type };
}
