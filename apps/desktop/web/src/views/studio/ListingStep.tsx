import { useQuery } from "@tanstack/react-query";
import { Check, Sparkles } from "lucide-react";
import { useId, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Job, MarketInfo, OptimizerState, ProjectSummary, Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { CharCounter } from "../../ui/CharCounter";
import { SelectField, TextArea } from "../../ui/Field";
import { findJob } from "../jobs/findJob";
import { retryAction } from "../jobs/jobs";
import { JobStatusLine } from "../jobs/JobStatusLine";
import { fieldLabel, fieldLimits, keywordFieldHidden, NOT_VISIBLE, optimizerFields, readField } from "./fields";
import { FieldText } from "./FieldText";
import { emptyListingText, failedSetup } from "./liveListing";
import { LocalesSection } from "./LocalesSection";
import { OptionsSection } from "./OptionsSection";
import { RunErrorBox } from "./RunErrorBox";
import { activeStep, draftingJob, localizingJob, phaseOf, PROGRESS_STEPS } from "./studioJobs";

export function ListingStep({ project, state }: { project: ProjectSummary; state: OptimizerState }) {
  const jobs = useQuery(reads.snapshot()).data?.jobs;
  const drafting = draftingJob(jobs, project.id);
  const localizing = localizingJob(jobs, project.id);
  const phase = phaseOf(state, drafting, localizing);
  return (
    <div className="studioStep">
      <StepIndicator step={phase.drafting ? "scouting" : state.step} />
      <RunErrorBox state={state} kinds={["start", "more"]} busy={drafting !== null} />
      {!phase.drafting && !phase.hasOptions ? <StartCards project={project} state={state} /> : null}
      {phase.drafting ? (
        <JobStatusLine
          title="Drafting options"
          job={drafting}
          detail="Looking for extra phrases, measuring them in your main market, then writing three options."
        />
      ) : null}
      {!phase.drafting && phase.hasOptions ? <OptionsSection project={project} state={state} busy={drafting !== null} /> : null}
      {state.chosenOptionId && !phase.drafting ? (
        <LocalesSection project={project} state={state} job={localizing} busy={phase.localizing} />
      ) : null}
    </div>
  );
}

function StepIndicator({ step }: { step: OptimizerState["step"] }) {
  const active = activeStep(step);
  return (
    <ol className="stepper" aria-label="Progress">
      {PROGRESS_STEPS.map((label, i) => (
        <li key={label} className="stepperItem" data-state={i < active ? "done" : i === active ? "current" : "todo"} aria-current={i === active ? "step" : undefined}>
          <span className="stepperNum" aria-hidden="true">
            {i < active ? <Check size={12} /> : i + 1}
          </span>
          <span>{label}</span>
          {i < active ? <span className="visually-hidden"> (done)</span> : null}
        </li>
      ))}
    </ol>
  );
}

// The project's main market's listing locales, then every tracked market's,
// then en-US, each once.
export function localeChoices(project: ProjectSummary, table: readonly MarketInfo[] | undefined): string[] {
  if (!table) return ["en-US"];
  const localesOf = (country: string) => table.find((m) => m.country === country)?.listingLocales ?? [];
  const tracked = table.filter((m) => project.markets.includes(m.country)).flatMap((m) => m.listingLocales);
  return [...new Set([...localesOf(project.mainMarket), ...tracked, "en-US"])];
}

function StartCards({ project, state }: { project: ProjectSummary; state: OptimizerState }) {
  return (
    <div className="startCards">
      <LiveListingCard store={project.store} project={project} state={state} />
      <DraftCard project={project} />
    </div>
  );
}

function LiveListingCard({ store, project, state }: { store: Store; project: ProjectSummary; state: OptimizerState }) {
  const fields = optimizerFields[store];
  const empty = fields.every((f) => readField(state.current, f).trim() === "");
  const jobs = useQuery(reads.snapshot()).data?.jobs;
  const setup = failedSetup(jobs, project.id);
  const rereading = findJob(jobs, project.id, { kinds: ["resync"] }) !== null;
  return (
    <section className="panel studioCard" aria-label="Live listing">
      <h2 className="cardTitle">Live listing</h2>
      {empty ? (
        <>
          <p className="muted">{emptyListingText(project, setup)}</p>
          {setup ? <RetrySetup job={setup} busy={rereading} /> : null}
        </>
      ) : (
        <dl className="fieldList">
          {fields.map((f) => {
            const text = readField(state.current, f);
            const hidden = f === "keywords" && keywordFieldHidden(store, state.current);
            return (
              <div key={f} className="fieldItem">
                <dt>
                  <span className="label">{fieldLabel(store, f)}</span>
                  {hidden ? null : <CharCounter text={text} limit={fieldLimits[f]} />}
                </dt>
                <dd className={text ? "blur-sensitive fieldValue" : "faint fieldValue"}>{hidden ? NOT_VISIBLE : text ? <FieldText field={f} text={text} /> : "Empty"}</dd>
              </div>
            );
          })}
        </dl>
      )}
    </section>
  );
}

// The set-up reads the listing; running it again reads it again. `busy`:
// a set-up is already waiting or running.
function RetrySetup({ job, busy }: { job: Job; busy: boolean }) {
  const send = useDispatchAction();
  const retry = retryAction(job);
  if (!retry) return null;
  return (
    <div>
      <Button size="sm" aria-label={`Retry ${job.label}`} loading={send.isPending || busy} onClick={() => send.mutate(retry)}>
        Retry
      </Button>
    </div>
  );
}

function DraftCard({ project }: { project: ProjectSummary }) {
  const table = useQuery(reads.markets(project.store)).data;
  const ai = useQuery(reads.ai());
  const choices = localeChoices(project, table);
  const [locale, setLocale] = useState<string | null>(null);
  const [directions, setDirections] = useState("");
  const start = useDispatchAction();
  const chosen = locale && choices.includes(locale) ? locale : choices[0];
  const noAi = ai.data !== undefined && !ai.data.some((p) => p.ready);
  const headingId = useId();
  const send = () => {
    const trimmed = directions.trim();
    start.mutate({ type: "optimizer.start", projectId: project.id, locale: chosen, ...(trimmed ? { directions: trimmed } : {}) });
  };
  return (
    <section className="panel studioCard" aria-labelledby={headingId}>
      <h2 className="cardTitle" id={headingId}>
        Draft new options
      </h2>
      <p className="muted">The assistant looks for extra phrases, measures them, then writes three listing options and scores each against your live listing.</p>
      <div className="formStack">
        <SelectField label="Main locale" hint="Options are written in this locale first, then localized." value={chosen} onChange={(e) => setLocale(e.target.value)}>
          {choices.map((c) => (
            <option key={c} value={c}>
              {c}
            </option>
          ))}
        </SelectField>
        <TextArea
          label="Directions"
          rows={3}
          maxLength={600}
          placeholder="Optional. For example: lead with babies, keep the brand first, avoid the word free."
          value={directions}
          onChange={(e) => setDirections(e.target.value)}
        />
        {noAi ? (
          <div className="callout studioNote">
            <span>Drafting needs an AI provider.</span>
            <Button size="sm" onClick={() => uiStore.getState().openSettings("ai")}>
              Set up AI
            </Button>
          </div>
        ) : null}
        <div>
          <Button variant="primary" icon={<Sparkles size={16} />} loading={start.isPending} onClick={send}>
            Draft options
          </Button>
        </div>
      </div>
    </section>
  );
}
