import { defineConfig } from "vitest/config";

// Page tests: the built page in Debian's Chromium, one file at a time.
export default defineConfig({
  test: {
    include: ["page-tests/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
