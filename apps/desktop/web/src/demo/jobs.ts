import type { Job } from "../api/types";
import type { Ctx, JobHooks, JobSpec } from "./context";
import { newId } from "./ids";

const KEPT = 40;

const isActive = (job: Job) => job.status === "queued" || job.status === "running";

// Runs simulated jobs on a timer: a few at a time, a unit or two a tick.
export class JobSimulator {
  private hooks = new Map<string, JobHooks>();
  private timer: ReturnType<typeof setInterval> | null = null;

  constructor(private readonly tickMs: number) {}

  start(ctx: Ctx, spec: JobSpec): Job {
    const job: Job = {
      id: newId("job"),
      kind: spec.kind,
      projectId: spec.projectId,
      label: spec.label,
      status: "queued",
      done: 0,
      total: Math.max(1, spec.units),
      etaSeconds: null,
      startedAt: null,
      finishedAt: null,
      error: null,
      manual: spec.manual ?? true,
      message: null,
      pausedUntil: null,
    };
    this.hooks.set(job.id, { onDone: spec.onDone, onProgress: spec.onProgress, failWith: spec.failWith, onFail: spec.onFail });
    ctx.set((s) => ({ ...s, jobs: this.keep([job, ...s.jobs]) }));
    ctx.emit("jobs://progress", job);
    ctx.changed(job.projectId ? [job.projectId] : null);
    this.timer ??= setInterval(() => this.tick(ctx), this.tickMs);
    return job;
  }

  // A queued or running job stops; its completion effects never run.
  stop(ctx: Ctx, jobId: string): void {
    this.hooks.delete(jobId);
    const at = new Date().toISOString();
    ctx.set((s) => ({
      ...s,
      jobs: s.jobs.map((j) => (j.id === jobId && isActive(j) ? { ...j, status: "stopped", finishedAt: at } : j)),
    }));
  }

  dispose(): void {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
  }

  // Only the newest jobs are kept; a dropped job's effects never run.
  private keep(jobs: Job[]): Job[] {
    for (const dropped of jobs.slice(KEPT)) this.hooks.delete(dropped.id);
    return jobs.slice(0, KEPT);
  }

  tick(ctx: Ctx): void {
    const { jobs, settings } = ctx.get();
    const step = settings.checkSpeed === "fast" ? 2 : 1;
    const secondsPerUnit = this.tickMs / 1000;
    const running = jobs.filter((j) => j.status === "running");
    const free = Math.max(1, settings.parallelApps) - running.length;
    const starting = new Set(
      jobs
        .filter((j) => j.status === "queued")
        .sort((a, b) => Number(b.manual) - Number(a.manual) || a.total - b.total)
        .slice(0, Math.max(0, free))
        .map((j) => j.id),
    );
    const now = new Date().toISOString();
    const finished: Job[] = [];
    const next = jobs.map((job): Job => {
      if (starting.has(job.id)) {
        return { ...job, status: "running", startedAt: now, etaSeconds: Math.ceil(job.total * secondsPerUnit) };
      }
      if (job.status !== "running") return job;
      const done = Math.min(job.total, job.done + step);
      if (done < job.total) {
        return { ...job, done, etaSeconds: Math.ceil(((job.total - done) * secondsPerUnit) / step) };
      }
      const failWith = this.hooks.get(job.id)?.failWith;
      const ended: Job = failWith
        ? { ...job, done, status: "failed", error: failWith, finishedAt: now, etaSeconds: 0 }
        : { ...job, done, status: "done", finishedAt: now, etaSeconds: 0 };
      finished.push(ended);
      return ended;
    });
    ctx.set((s) => ({ ...s, jobs: next }));
    const project = (job: Job) => (job.projectId ? [job.projectId] : null);
    for (const job of next.filter((j) => j.status === "running")) {
      ctx.emit("jobs://progress", job);
      if (job.done > 0) {
        this.hooks.get(job.id)?.onProgress?.(ctx, job.done, job.total);
        ctx.changed(project(job));
      }
    }
    for (const job of finished) {
      ctx.emit("jobs://progress", job);
      const hooks = this.hooks.get(job.id);
      this.hooks.delete(job.id);
      // A failed job changed nothing but the reason it leaves.
      if (job.status === "done") hooks?.onDone?.(ctx);
      else hooks?.onFail?.(ctx);
      ctx.changed(project(job));
    }
    if (!ctx.get().jobs.some(isActive)) this.dispose();
  }
}
