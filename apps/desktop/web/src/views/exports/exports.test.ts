import { beforeEach, describe, expect, test } from "vitest";
import { toastStore } from "../../ui/toast";
import { fileGone, noFileManager, revealFailed } from "./revealFailed";

describe("showing an exported file fails", () => {
  beforeEach(() => toastStore.setState({ toasts: [] }));
  test.each([
    ["a desktop without a file manager", { code: "unsupported", message: "nothing on this desktop can show the folder: no handler" }, noFileManager],
    ["a file gone since", { code: "invalid_input", message: "only exported files can be revealed" }, fileGone],
  ])("%s: the toast says so, stays and keeps the path to copy", (_case, failure, text) => {
    revealFailed("/home/u/.local/share/com.vantorium.desktop/exports/a.csv", failure);
    const [shown] = toastStore.getState().toasts;
    expect(shown).toMatchObject({ tone: "error", text, sticky: true, path: "/home/u/.local/share/com.vantorium.desktop/exports/a.csv", detail: failure.message });
  });
});
