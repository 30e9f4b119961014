// A keyword label as stored: trimmed, lower case, single spaces.
export const normaliseLabel = (text: string) => text.trim().toLowerCase().replace(/\s+/g, " ");

// "1 market", "3 markets": a count with its noun in the right number.
export const countOf = (n: number, one: string, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;
