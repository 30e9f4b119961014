import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { AssistantThread, CreativeDraft } from "../api/types";
import { start, type Demo } from "./demoFixture";

let demo: Demo;
beforeEach(() => {
  vi.useFakeTimers();
  demo = start({ ready: true });
});
afterEach(() => {
  demo.backend.dispose();
  vi.useRealTimers();
});

const thread = (projectId: string) => demo.backend.invoke("get_assistant", { projectId, scope: "keywords" }) as Promise<AssistantThread>;

describe("the demo assistant", () => {
  test("a reply arrives after the pause; its changes apply and dismiss once", async () => {
    await demo.run({ type: "assistant.ask", projectId: "p_tidepool", text: " /clean ", scope: "keywords" });
    expect((await thread("p_tidepool")).messages.map((m) => m.pending)).toEqual([false, true]);
    vi.advanceTimersByTime(700);
    const reply = (await thread("p_tidepool")).messages[1];
    expect(reply.changes.map((c) => [c.id, c.label.split(" ")[0], c.status])).toEqual([
      ["c0", "Hide", "proposed"],
      ["c1", "Remove", "proposed"],
    ]);
    await demo.run({ type: "assistant.apply", projectId: "p_tidepool", messageId: reply.id, actionIds: ["c0"] });
    await demo.run({ type: "assistant.dismiss", projectId: "p_tidepool", messageId: reply.id });
    expect((await thread("p_tidepool")).messages[1].changes.map((c) => c.status)).toEqual(["applied", "dismissed"]);
    await expect(demo.run({ type: "assistant.apply", projectId: "p_tidepool", messageId: reply.id, actionIds: ["c9"] })).rejects.toMatchObject({
      code: "not_found",
      message: "change c9 not found",
    });
    await demo.run({ type: "assistant.clear", projectId: "p_tidepool" });
    expect((await thread("p_tidepool")).messages).toEqual([]);
  });

  test("with auto-run on, a rank-check proposal is carried out at once", async () => {
    await demo.run({ type: "settings.save", settings: { assistantAutoRunChecks: true } });
    await demo.run({ type: "assistant.ask", projectId: "p_tidepool", text: "/new", scope: "keywords" });
    vi.advanceTimersByTime(700);
    expect((await thread("p_tidepool")).messages[1].changes[0].status).toBe("applied");
    expect(demo.jobs().some((j) => j.kind === "check" && j.projectId === "p_tidepool")).toBe(true);
  });

  test("a blank message is refused", async () => {
    await expect(demo.run({ type: "assistant.ask", projectId: "p_tidepool", text: "  ", scope: "keywords" })).rejects.toMatchObject({
      message: "type a message first",
    });
  });
});

describe("the demo creative drafts", () => {
  test.each([
    ["p_tidepool", 11, "Up to 10 screenshot captions."],
    ["g_soussous", 9, "Up to 8 screenshot captions."],
    ["g_soussous", 8, null],
  ])("%s with %i captions", async (projectId, count, error) => {
    const save = demo.run({
      type: "creative.save",
      projectId,
      captions: Array.from({ length: count }, () => "Sleep well"),
      event: { name: "", shortDescription: "", longDescription: "" },
    });
    if (error) await expect(save).rejects.toMatchObject({ code: "invalid_input", message: error });
    else await save;
  });

  test("generation writes the asked captions and the event, keeping the limits", async () => {
    await demo.run({ type: "creative.generate", projectId: "p_tidepool", captions: 3, directions: "an autumn push" });
    demo.tick(10);
    const draft = (await demo.backend.invoke("get_creative", { projectId: "p_tidepool" })) as CreativeDraft;
    expect(draft.captions).toHaveLength(3);
    expect(draft.event.name).toBe("Autumn Reset Week");
    expect(draft.limits).toEqual({ captions: 10, caption: 60, eventName: 30, eventShort: 50, eventLong: 120 });
    expect(draft.rationale).toBe("Benefit first, one target phrase per caption, following: an autumn push.");
  });
});
