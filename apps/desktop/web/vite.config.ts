import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// What the engine generates for the page ("@generated/api", ...) lies in
// the build folder, which the build names; by hand, `make test`'s.
const generated =
  process.env.VANTORIUM_WEB_GENERATED ?? fileURLToPath(new URL("../../../build/test/apps/desktop/web/generated", import.meta.url));

// The page is served from the program's asset store under its own origin,
// so every asset path is relative to the page. Unit tests live beside the
// code they test (*.test.ts); the page tests have a config of their own.
export default defineConfig({
  base: "./",
  plugins: [react()],
  resolve: { alias: { "@generated": generated } },
  server: { port: 1420, strictPort: true },
  build: { target: "es2022", sourcemap: false, chunkSizeWarningLimit: 700 },
  test: {
    include: ["src/**/*.test.ts"],
    environment: "node",
    // A cap, not a goal: the first load of the demo module is slow on a busy machine.
    testTimeout: 30_000,
  },
});
