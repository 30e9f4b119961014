import { existsSync, readFileSync } from "node:fs";
import { dirname, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, test } from "vitest";

// The demo backend is its own chunk, which api/backend.ts loads in demo mode
// only. A module of the demo that reached back to the backend would tie the
// chunk to the module that loads it: an import loop.

const srcDir = resolve(dirname(fileURLToPath(import.meta.url)), "..");

// The relative modules `file` imports for their values (type imports vanish
// from the build).
function valueImports(file: string): string[] {
  const text = readFileSync(file, "utf8");
  const specifiers = [...text.matchAll(/^(?:import|export)\s+(?!type\s)[^;]*?from\s+"(\.[^"]+)"/gms)];
  return specifiers.map((m) => resolveModule(dirname(file), m[1])).filter((f): f is string => f !== null);
}

function resolveModule(from: string, specifier: string): string | null {
  const base = resolve(from, specifier);
  const candidates = [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`];
  return candidates.find((f) => /\.tsx?$/.test(f) && existsSync(f)) ?? null;
}

function reachable(entry: string): Set<string> {
  const seen = new Set<string>();
  const pending = [entry];
  while (pending.length > 0) {
    const file = pending.pop()!;
    if (seen.has(file)) continue;
    seen.add(file);
    pending.push(...valueImports(file));
  }
  return seen;
}

test("the demo backend's modules never import the backend that loads them", () => {
  const modules = [...reachable(resolve(srcDir, "demo/createMockBackend.ts"))].map((f) => relative(srcDir, f));
  expect(modules).toContain("demo/commands.ts");
  expect(modules.filter((f) => f === "api/backend.ts" || f === "api/commandClient.ts")).toEqual([]);
});
