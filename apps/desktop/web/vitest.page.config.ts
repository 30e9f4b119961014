import { defineConfig } from "vitest/config";

// Page tests: the built page in Debian's Chromium. ctest runs them as two
// entries side by side; within an entry the files go one at a time.
export default defineConfig({
  test: {
    include: ["page-tests/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    // A whole walk of the page (the road, the studio) takes four times as
    // long on a loaded two-core machine as on eight cores; every wait inside
    // it has its own 30-second limit, so a hang still fails in time.
    testTimeout: 240_000,
    hookTimeout: 60_000,
    // What the page shows after its backend answers, or after an event or a
    // job, is polled for (expect.poll) with room for a loaded machine.
    expect: { poll: { timeout: 30_000, interval: 100 } },
  },
});
