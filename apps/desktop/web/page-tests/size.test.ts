import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import { describe, expect, test } from "vitest";

const DIST = resolve(process.env.VANTORIUM_WEB_DIST ?? "dist");
const RAW_BUDGET = 1_080_000;
const COMPRESSED_BUDGET = 273_000;

function files(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

describe("the built page", () => {
  test("stays within its size budget, with the listing studio in a chunk of its own", () => {
    const all = files(DIST).filter((path) => !path.endsWith(".map"));
    const bodies = all.map((path) => readFileSync(path));
    const raw = bodies.reduce((sum, body) => sum + body.length, 0);
    const compressed = bodies.reduce((sum, body) => sum + gzipSync(body, { level: 9 }).length, 0);
    expect(raw).toBeLessThanOrEqual(RAW_BUDGET);
    expect(compressed).toBeLessThanOrEqual(COMPRESSED_BUDGET);
    const scripts = all.filter((path) => path.endsWith(".js"));
    const studio = scripts.filter((path) => readFileSync(path, "utf8").includes("Phrase density, live vs draft"));
    expect(studio.map((path) => path.split("/").pop())).toEqual([expect.stringMatching(/^StudioView-.*\.js$/)]);
  });
});
