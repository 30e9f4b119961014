// The demo's deterministic generator: FNV-1a over UTF-16 units seeds a
// mulberry32 stream, so the same texts always give the same figures.

export function hashSeed(seed: string | number): number {
  if (typeof seed === "number") return seed >>> 0;
  let hash = 2166136261;
  for (let i = 0; i < seed.length; i++) {
    hash ^= seed.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

export function stream(seed: string | number): () => number {
  let state = hashSeed(seed);
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const firstDraw = (seed: string | number) => stream(seed)();

export const pick = <T,>(list: readonly T[], draw: number): T => list[Math.floor(draw * list.length)];

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
