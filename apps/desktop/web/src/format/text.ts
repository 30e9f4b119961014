// A keyword label as stored: trimmed, lower case, single spaces.
export const normaliseLabel = (text: string) => text.trim().toLowerCase().replace(/\s+/g, " ");
