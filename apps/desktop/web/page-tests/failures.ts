import { join } from "node:path";
import type { ConsoleMessage, Page } from "playwright-core";
import { beforeEach } from "vitest";

// What a failed case leaves for whoever reads the log: the page's own errors
// and failed console lines, what its main area and toaster said, and a
// picture of it (failed-<case>.png beside the screenshots). A wait that runs
// out says only what it waited for; this says what the page did instead.
let current: { page: Page; problems: string[]; shots: string } | null = null;

// Returns what stops the watch, for a page that serves the next case too.
export function watch(page: Page, shots: string): () => void {
  const problems: string[] = [];
  const onError = (error: Error) => problems.push(`page error: ${error.stack ?? error.message}`);
  const onConsole = (line: ConsoleMessage) => {
    if (line.type() === "error") problems.push(`console error: ${line.text()}`);
  };
  page.on("pageerror", onError);
  page.on("console", onConsole);
  current = { page, problems, shots };
  return () => {
    page.off("pageerror", onError);
    page.off("console", onConsole);
  };
}

const fileName = (name: string) => name.replace(/[^A-Za-z0-9]+/g, "-").slice(0, 120);

async function report(name: string): Promise<void> {
  const seen = current;
  if (!seen || seen.page.isClosed()) return;
  const { page, problems, shots } = seen;
  const text = await page
    .evaluate(() => ({
      main: (document.querySelector("#main") as HTMLElement | null)?.innerText.slice(0, 1500) ?? "",
      toasts: (window as unknown as { toastsSeen?: () => string }).toastsSeen?.() ?? "",
      // Whether a click's request left the page at all (the demo's call
      // log), and what the browser said of the network.
      calls: ((window as { __vantoriumCalls?: string[] }).__vantoriumCalls ?? []).slice(-8).join(", "),
      online: navigator.onLine,
    }))
    .catch((error: unknown) => ({ main: `(the page could not be read: ${String(error)})`, toasts: "", calls: "", online: true }));
  await page.screenshot({ path: join(shots, `failed-${fileName(name)}.png`) }).catch(() => undefined);
  console.error(
    [
      `The page when "${name}" failed:`,
      ...problems,
      `Toasts shown: ${text.toasts || "none"}`,
      `Last requests sent: ${text.calls || "none"}${text.online ? "" : " (the browser said it was offline)"}`,
      `Main area:\n${text.main}`,
    ].join("\n"),
  );
}

beforeEach(({ task, onTestFailed }) => {
  current = null;
  onTestFailed(() => report(task.name));
});
