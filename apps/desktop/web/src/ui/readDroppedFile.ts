export const MAX_FILE_BYTES = 2_097_152;

export type ReadFile = { name: string; text: string };

// Reads a chosen or dropped file as text; larger than 2 MB is refused. The
// browser's own reason for a failed read is not for the user's eyes.
export async function readDroppedFile(file: Pick<File, "name" | "size" | "text">): Promise<ReadFile> {
  if (file.size > MAX_FILE_BYTES) throw new Error(`${file.name} is larger than 2 MB.`);
  try {
    return { name: file.name, text: await file.text() };
  } catch {
    throw new Error(`Couldn't read ${file.name}. Check that the file is still there, then choose it again.`);
  }
}

export function fileErrorText(failure: unknown): string {
  const message = failure instanceof Error ? failure.message : "";
  return message || "Couldn't read that file.";
}
