import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";

// axe-core, the WCAG rules engine, run inside the page. Any page test may
// ask for the serious and critical violations of what its page shows now.
const AXE = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

export type Violation = { rule: string; impact: string; help: string; nodes: string[] };

// The violations of impact "serious" or "critical" in the page as it is
// drawn now: each rule once, with the elements that break it (a selector
// and what axe found wrong).
export async function seriousViolations(page: Page): Promise<Violation[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(AXE);
  return page.evaluate(async () => {
    type Axe = {
      run: (
        context: Document,
        options: object,
      ) => Promise<{ violations: { id: string; impact: string | null; help: string; nodes: { target: unknown[]; failureSummary?: string }[] }[] }>;
    };
    const axe = (window as unknown as { axe: Axe }).axe;
    const { violations } = await axe.run(document, { resultTypes: ["violations"] });
    return violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => ({
        rule: v.id,
        impact: v.impact ?? "",
        help: v.help,
        nodes: v.nodes.map((n) => `${n.target.join(" ")}: ${(n.failureSummary ?? "").replace(/\s+/g, " ")}`),
      }));
  });
}

export type TextContrast = { text: string; ratio: number; expected: number };

// The contrast of the text of every element of `selector` against what is
// painted behind it, as axe-core measures it from the computed colours
// (opacity and layered backgrounds included), with the ratio its size
// needs. Elements axe cannot decide (text over a gradient, say) are left out.
export async function textContrasts(page: Page, selector: string): Promise<TextContrast[]> {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(AXE);
  return page.evaluate(async (selector) => {
    type Node = { target: unknown[]; html: string; any: { data?: { contrastRatio?: number; expectedContrastRatio?: string } }[] };
    type Axe = { run: (context: object, options: object) => Promise<{ passes: { nodes: Node[] }[]; violations: { nodes: Node[] }[] }> };
    const axe = (window as unknown as { axe: Axe }).axe;
    const elements = document.querySelectorAll(selector);
    if (elements.length === 0) return [];
    const found = await axe.run(
      elements,
      { runOnly: { type: "rule", values: ["color-contrast"] }, resultTypes: ["passes", "violations"] },
    );
    return [...found.passes, ...found.violations]
      .flatMap((rule) => rule.nodes)
      .map((node) => {
        const data = node.any[0]?.data ?? {};
        const element = document.querySelector(String(node.target[0]));
        return {
          text: (element?.textContent ?? node.html).trim(),
          ratio: data.contrastRatio ?? 0,
          expected: Number.parseFloat(data.expectedContrastRatio ?? "4.5"),
        };
      });
  }, selector);
}
