import type { Job, OptimizerState } from "../../api/types";
import { findJob } from "../jobs/findJob";

const LOCALIZING = /^Localizing listing/;

export const draftingJob = (jobs: readonly Job[] | undefined, projectId: string) =>
  findJob(jobs, projectId, { kinds: ["optimizer"], exclude: LOCALIZING });

export const localizingJob = (jobs: readonly Job[] | undefined, projectId: string) =>
  findJob(jobs, projectId, { kinds: ["optimizer"], require: LOCALIZING });

export type StudioPhase = { drafting: boolean; localizing: boolean; hasOptions: boolean };

export function phaseOf(state: OptimizerState, drafting: Job | null, localizing: Job | null): StudioPhase {
  return {
    drafting: (drafting !== null && (state.step === "scouting" || state.options.length === 0)) || (state.step === "scouting" && !state.lastError),
    localizing: localizing !== null || (state.step === "localizing" && !state.lastError),
    hasOptions: state.options.length > 0 && state.step !== "idle",
  };
}

export const PROGRESS_STEPS = ["Draft options", "Choose one", "Localize", "Publish"] as const;

export function activeStep(step: OptimizerState["step"]): number {
  if (step === "idle" || step === "scouting") return 0;
  if (step === "options") return 1;
  if (step === "chosen" || step === "localizing") return 2;
  return 3;
}
