import type { Page } from "playwright-core";

// Every text a toast has shown on the page, kept from the page's start. A
// passing toast leaves after a few seconds; on a loaded machine the test's
// next look at the page can come later than that, so tests that only need
// to know a toast was shown read this record instead of the toaster.
export function recordToasts(): void {
  const seen = new Set<string>();
  const note = () => {
    for (const toast of document.querySelectorAll(".toast")) seen.add(toast.textContent ?? "");
  };
  new MutationObserver(note).observe(document, { childList: true, subtree: true, characterData: true });
  Object.assign(window, { toastsSeen: () => [...seen].join("\n") });
}

// The texts of every toast shown so far, one per line.
export const toastsSeen = (page: Page): Promise<string> =>
  page.evaluate(() => (window as unknown as { toastsSeen: () => string }).toastsSeen());
