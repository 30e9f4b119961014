import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";
import { describe, expect, test } from "vitest";

// Two slips in the page's sources that reach the user unseen by the type
// check: JSX takes an attribute string and its text as written, so an
// escape there ("Assistant (\u2318J)") shows as a backslash and letters;
// and a Mac key symbol names a key this system's keyboards don't have
// (shortcuts say Ctrl). The demo backend's own texts are left out: the
// window never shows them.

const srcDir = dirname(fileURLToPath(import.meta.url));

// Escapes that a JavaScript string reads and JSX does not.
const ESCAPE = /\\(?:u[0-9a-fA-F{]|x[0-9a-fA-F]{2}|[0nrt'"\\])/;
// Command, Option, Shift and Control as the Mac writes them, as characters or escapes.
const MAC_KEY = /[\u2318\u2325\u21e7\u2303]|\\u(?:2318|2325|21[eE]7|2303)/;

type Finding = { line: number; kind: "escape" | "mac key"; text: string };

// Comments are not texts of the page: only literals and JSX are read.
function textSlips(fileName: string, source: string, macKeys = true): Finding[] {
  const file = ts.createSourceFile(fileName, source, ts.ScriptTarget.Latest, true, fileName.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const found: Finding[] = [];
  const note = (node: ts.Node, kind: Finding["kind"]) =>
    found.push({ line: file.getLineAndCharacterOfPosition(node.getStart(file)).line + 1, kind, text: node.getText(file).trim() });
  const visit = (node: ts.Node) => {
    const asWritten = ts.isJsxText(node) || (ts.isStringLiteral(node) && ts.isJsxAttribute(node.parent));
    if (asWritten && ESCAPE.test(node.getText(file))) note(node, "escape");
    const shown = asWritten || ts.isStringLiteral(node) || ts.isTemplateLiteralToken(node);
    if (macKeys && shown && MAC_KEY.test(node.getText(file))) note(node, "mac key");
    ts.forEachChild(node, visit);
  };
  visit(file);
  return found;
}

function pageSources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return pageSources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

// The symbols are made here rather than written: this file is a page
// source too, and shows none.
const COMMAND = String.fromCodePoint(0x2318);
const SHIFT = String.fromCodePoint(0x21e7);

describe("texts written into the page's sources", () => {
  test.each<[string, string, Finding["kind"][]]>([
    ["an escape in an attribute string", `const a = <b title="Assistant (\\u2318J)" />;`, ["escape", "mac key"]],
    ["an escape in JSX text", `const a = <p>Loading\\u2026</p>;`, ["escape"]],
    ["an escape in a JavaScript string inside braces", `const a = <b title={"Wait\\u2026"} />;`, []],
    ["an escape in a plain string", `const a = "Wait\\u2026";`, []],
    ["a Mac key in JSX text", `const a = <kbd>${COMMAND}K</kbd>;`, ["mac key"]],
    ["a Mac key in a template", "const a = `" + SHIFT + "${key}`;", ["mac key"]],
    ["a Mac key in a comment", `// ${COMMAND} is read past here\nconst a = 1;`, []],
    ["the Ctrl shortcut", `const a = <b title="Assistant (Ctrl+J)" />;`, []],
  ])("are caught: %s", (_, source, kinds) => {
    expect(textSlips("case.tsx", source).map((f) => f.kind)).toEqual(kinds);
  });

  test("no page source shows an escape as written or a Mac key", () => {
    const slips = pageSources(srcDir).flatMap((path) => {
      const name = relative(srcDir, path);
      return textSlips(name, readFileSync(path, "utf8"), !name.startsWith("demo/")).map((f) => `${name}:${f.line} ${f.kind}: ${f.text}`);
    });
    expect(slips).toEqual([]);
  });
});
