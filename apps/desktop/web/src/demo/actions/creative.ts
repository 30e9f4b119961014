import type { CreativeDraft, CreativeLimits, Store } from "../../api/types";
import type { Ctx } from "../context";
import { nowIso } from "../context";
import { fail } from "../errors";
import type { DemoCreative, DemoProject, DemoState } from "../state";
import { requireAi } from "./assistant";
import { findProject } from "./lookup";
import { family } from "./types";

export const creativeLimits: Record<Store, CreativeLimits> = {
  apple: { captions: 10, caption: 60, eventName: 30, eventShort: 50, eventLong: 120 },
  google: { captions: 8, caption: 60, eventName: 80, eventShort: 80, eventLong: 500 },
};

const OPENERS = ["Start with", "Never miss", "See progress in", "Stay on track with", "Make time for", "Build better", "Plan around", "Celebrate"];

const emptyCreative = (): DemoCreative => ({
  captions: [],
  event: { name: "", shortDescription: "", longDescription: "" },
  rationale: null,
  updatedAt: null,
});

// Code points, as the engine counts them.
const length = (text: string) => [...text].length;
const cut = (text: string, limit: number) => [...text].slice(0, limit).join("").trim();

export function creativeOf(state: DemoState, project: DemoProject): CreativeDraft {
  const saved = state.creatives[project.id] ?? emptyCreative();
  return { projectId: project.id, store: project.store, ...saved, limits: creativeLimits[project.store] };
}

const store = (ctx: Ctx, projectId: string, draft: DemoCreative) =>
  ctx.set((s) => ({ ...s, creatives: { ...s.creatives, [projectId]: { ...draft, updatedAt: nowIso() } } }));

export const creativeActions = family({
  "creative.save": (ctx, a) => {
    const project = findProject(ctx.get(), a.projectId);
    const limits = creativeLimits[project.store];
    const captions = a.captions.map((c) => c.trim());
    const event = { name: a.event.name.trim(), shortDescription: a.event.shortDescription.trim(), longDescription: a.event.longDescription.trim() };
    if (captions.length > limits.captions) fail("invalid_input", `Up to ${limits.captions} screenshot captions.`);
    const long = captions.findIndex((c) => length(c) > limits.caption);
    if (long >= 0) fail("invalid_input", `Caption ${long + 1} is over ${limits.caption} characters.`);
    const texts: [string, string, number][] = [
      ["Event name", event.name, limits.eventName],
      ["Short description", event.shortDescription, limits.eventShort],
      ["Long description", event.longDescription, limits.eventLong],
    ];
    for (const [label, text, limit] of texts) if (length(text) > limit) fail("invalid_input", `${label} is over ${limit} characters.`);
    store(ctx, project.id, { ...(ctx.get().creatives[project.id] ?? emptyCreative()), captions, event });
  },
  "creative.generate": (ctx, a) => {
    requireAi(ctx);
    if (a.captions === 0 && a.event === false) fail("invalid_input", "Choose captions, the event, or both.");
    const project = findProject(ctx.get(), a.projectId);
    const limits = creativeLimits[project.store];
    const saved = ctx.get().creatives[project.id] ?? emptyCreative();
    const count = Math.min(a.captions ?? (saved.captions.length || 5), limits.captions);
    ctx.startJob({
      kind: "optimizer",
      projectId: project.id,
      label: `Captions and event · ${project.name}`,
      units: 3,
      onDone: (done) => {
        const phrases = done.get().keywords.filter((k) => k.projectId === project.id).slice(0, 6).map((k) => k.label);
        const current = done.get().creatives[project.id] ?? emptyCreative();
        const phrase = phrases[0] ?? "your goals";
        const captions = Array.from({ length: count }, (_, i) => cut(`${OPENERS[i % OPENERS.length]} ${phrases[i % Math.max(phrases.length, 1)] ?? "your goals"}`, limits.caption));
        const directions = a.directions?.trim();
        store(done, project.id, {
          captions: count > 0 ? captions : current.captions,
          event:
            a.event === false
              ? current.event
              : {
                  name: cut(/autumn/i.test(directions ?? "") ? "Autumn Reset Week" : "Fresh Start Week", limits.eventName),
                  shortDescription: cut(`Daily ${phrase} challenges`, limits.eventShort),
                  longDescription: cut(`Seven days of short ${phrase} goals in ${project.name}. Join in and keep your streak going.`, limits.eventLong),
                },
          rationale: directions ? `Benefit first, one target phrase per caption, following: ${directions}.` : "Benefit first, one target phrase per caption.",
          updatedAt: null,
        });
        done.changed([project.id]);
      },
    });
  },
});
