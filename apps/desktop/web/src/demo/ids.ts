let counter = 0;

// Prefix, "_", the time in milliseconds in base 36 and a module counter.
export function newId(prefix: string, now: number = Date.now()): string {
  counter += 1;
  return `${prefix}_${now.toString(36)}${counter.toString(36)}`;
}
