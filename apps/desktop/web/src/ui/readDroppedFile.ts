export const MAX_FILE_BYTES = 2_097_152;

export type ReadFile = { name: string; text: string };

// Reads a chosen or dropped file as text; larger than 2 MB is refused.
export async function readDroppedFile(file: Pick<File, "name" | "size" | "text">): Promise<ReadFile> {
  if (file.size > MAX_FILE_BYTES) throw new Error(`${file.name} is larger than 2 MB.`);
  return { name: file.name, text: await file.text() };
}

export function fileErrorText(failure: unknown): string {
  const message = failure instanceof Error ? failure.message : "";
  return message || "Couldn't read that file.";
}
