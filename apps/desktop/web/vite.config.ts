import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The page is served from the program's asset store under its own origin,
// so every asset path is relative to the page. Unit tests live beside the
// code they test (*.test.ts); the page tests have a config of their own.
export default defineConfig({
  base: "./",
  plugins: [react()],
  server: { port: 1420, strictPort: true },
  build: { target: "es2022", sourcemap: false, chunkSizeWarningLimit: 700 },
  test: {
    include: ["src/**/*.test.ts"],
    environment: "node",
    // A cap, not a goal: the first load of the demo module is slow on a busy machine.
    testTimeout: 30_000,
  },
});
