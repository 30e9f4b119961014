import { useQuery } from "@tanstack/react-query";
import { Sparkles } from "lucide-react";
import { useId, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { friendlyMessage } from "../../api/errors";
import type { CopyAnalysis, CopyField, OptimizerState, ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { formatNumber, formatOne, MISSING } from "../../format/numbers";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { CharCounter } from "../../ui/CharCounter";
import { TextArea } from "../../ui/Field";
import { Switch } from "../../ui/Switch";
import { copyPublishPatch, densityInfo, densityPhrases, densityStatus, DIRECTIONS_LIMIT, draftOf, indexedText, measuredAgainst, publishFlagOf } from "./copy";
import { CreativeCard } from "./CreativeCard";
import { copyFields, fieldLabel, readField } from "./fields";
import { findJob } from "../jobs/findJob";
import { useCopyDraft } from "./useCopyDraft";

export function CopyStep({ project, state }: { project: ProjectSummary; state: OptimizerState }) {
  const measured = measuredAgainst(state);
  return (
    <section className="copyStep" aria-label="Copy">
      <div className="copyHead">
        <h2 className="cardTitle">Copy</h2>
        <p className="muted">
          Measured against {measured.what}:{" "}
          {measured.phrases.length === 0 ? (
            "none yet"
          ) : (
            <span className="chips">
              {measured.phrases.map((p) => (
                <span key={p} className="chip">
                  {p}
                </span>
              ))}
            </span>
          )}
        </p>
      </div>
      <RewritePanel project={project} state={state} />
      {copyFields[project.store].map((field) => (
        <CopyEditor key={field} project={project} state={state} field={field} />
      ))}
      <CreativeCard project={project} phrases={measured.phrases} />
    </section>
  );
}

function RewritePanel({ project, state }: { project: ProjectSummary; state: OptimizerState }) {
  const fields = copyFields[project.store];
  const [directions, setDirections] = useState("");
  const [selected, setSelected] = useState<readonly CopyField[]>(fields);
  const rewrite = useDispatchAction();
  const jobs = useQuery(reads.snapshot()).data?.jobs;
  const running = findJob(jobs, project.id, { kinds: ["optimizer"] }) !== null;
  const tooLong = directions.length > DIRECTIONS_LIMIT;
  const headingId = useId();
  const send = () => {
    const trimmed = directions.trim();
    rewrite.mutate({
      type: "optimizer.copy.rewrite",
      projectId: project.id,
      fields: fields.filter((f) => selected.includes(f)),
      ...(trimmed ? { directions: trimmed } : {}),
    });
  };
  return (
    <section className="panel rewritePanel" role="region" aria-labelledby={headingId}>
      <h3 id={headingId} className="visually-hidden">
        Rewrite with AI
      </h3>
      <TextArea
        label="Directions (optional)"
        rows={2}
        placeholder="Warmer tone, mention the sleep timer, keep it short"
        value={directions}
        error={tooLong ? "Keep directions under 500 characters." : null}
        onChange={(e) => setDirections(e.target.value)}
      />
      <div className="rewriteActions">
        {fields.length > 1 ? (
          <div role="group" aria-label="Fields to rewrite" className="rewriteFields">
            {fields.map((f) => (
              <label key={f} className="checkRow">
                <input
                  type="checkbox"
                  checked={selected.includes(f)}
                  onChange={(e) => setSelected((list) => (e.target.checked ? [...list, f] : list.filter((x) => x !== f)))}
                />
                {fieldLabel(project.store, f)}
              </label>
            ))}
          </div>
        ) : null}
        <Button variant="primary" icon={<Sparkles size={16} />} loading={running || rewrite.isPending} disabled={selected.length === 0 || tooLong} onClick={send}>
          Rewrite with AI
        </Button>
      </div>
      {state.copy.rationale ? <p className="muted">{state.copy.rationale}</p> : null}
    </section>
  );
}

const find = (list: readonly CopyAnalysis[], field: CopyField) => list.find((a) => a.field === field);

function CopyEditor({ project, state, field }: { project: ProjectSummary; state: OptimizerState; field: CopyField }) {
  const store = project.store;
  const label = fieldLabel(store, field);
  const server = draftOf(state, field);
  const draft = useCopyDraft(project.id, field, server);
  const toggle = useDispatchAction();
  const analysis = find(state.copy.analysis, field);
  const live = find(state.copy.currentAnalysis, field);
  const liveText = readField(state.current, field);
  const indexed = analysis ? analysis.indexed : store === "google" && field === "description";
  const limit = analysis?.limit ?? (field === "description" ? 4000 : 170);
  const on = publishFlagOf(state, field);
  const headingId = useId();
  return (
    <section className="panel copyCard" aria-labelledby={headingId}>
      <div className="copyCardHead">
        <h3 id={headingId}>{label}</h3>
        <span title={indexed ? indexedText.yes : indexedText.no}>
          <Tag color={indexed ? "var(--good)" : "var(--ink-3)"}>{indexed ? "Indexed" : "Not indexed"}</Tag>
        </span>
        {draft.text === "" && liveText ? (
          <Button size="sm" onClick={() => draft.setText(liveText)}>
            Start from live copy
          </Button>
        ) : null}
      </div>
      <TextArea
        label={`Draft ${label.toLowerCase()}`}
        rows={field === "description" ? 9 : 3}
        className="input blur-sensitive"
        placeholder={liveText ? "Empty draft. Start from the live copy or rewrite with AI." : "Write the draft, or rewrite with AI."}
        value={draft.text}
        aside={<CharCounter text={draft.text} limit={limit} />}
        hint={draft.pending && !draft.failure ? "Analysing\u2026" : indexed ? indexedText.yes : indexedText.no}
        onChange={(e) => draft.setText(e.target.value)}
        onBlur={draft.flush}
      />
      {draft.failure ? (
        <div className="saveFailure" role="alert">
          <span>
            Not saved: {friendlyMessage(draft.failure)} Your text is kept here and is sent again when you change it.
          </span>
          <Button size="sm" loading={draft.saving} onClick={draft.flush}>
            Try again
          </Button>
        </div>
      ) : null}
      <div className="publishSwitch">
        <Switch
          label="Publish this field"
          checked={on}
          disabled={server === null && draft.text === ""}
          onChange={(next) => {
            draft.flush();
            toggle.mutate({ type: "optimizer.copy.set", projectId: project.id, ...copyPublishPatch(field, next) });
          }}
        />
        <span className="faint">{on ? "Sent with the next publish." : "The live text is kept."}</span>
      </div>
      {analysis ? <DensityBlock label={label} analysis={analysis} live={live} /> : null}
    </section>
  );
}

function DensityBlock({ label, analysis, live }: { label: string; analysis: CopyAnalysis; live: CopyAnalysis | undefined }) {
  const phrases = densityPhrases(analysis, live);
  const liveDiffers = (a: number, b: number | undefined) => b !== undefined && a !== b;
  return (
    <div className="density">
      <dl className="densityFigures">
        <div>
          <dt className="faint">Phrase coverage</dt>
          <dd className="num">
            {formatNumber(analysis.coveragePct)}%
            {liveDiffers(analysis.coveragePct, live?.coveragePct) ? <span className="faint"> live {formatNumber(live?.coveragePct)}%</span> : null}
          </dd>
        </div>
        <div>
          <dt className="faint">Words</dt>
          <dd className="num">
            {formatNumber(analysis.words)}
            {liveDiffers(analysis.words, live?.words) ? <span className="faint"> live {formatNumber(live?.words)}</span> : null}
          </dd>
        </div>
        <div>
          <dt className="faint">Characters</dt>
          <dd className="num">
            {analysis.chars}/{analysis.limit}
          </dd>
        </div>
      </dl>
      {phrases.length === 0 ? (
        <p className="faint">No target phrases yet. Track a few keywords or choose core phrases first.</p>
      ) : (
        <div className="tableScroll">
          <table className="dataTable compactTable" aria-label={`${label} phrase density`}>
            <caption className="faint">Phrase density, live vs draft</caption>
            <thead>
              <tr>
                <th scope="col">Phrase</th>
                <th scope="col" className="num">Live</th>
                <th scope="col" className="num">Draft</th>
                <th scope="col" className="num">Density</th>
                <th scope="col">Status</th>
              </tr>
            </thead>
            <tbody>
              {phrases.map((phrase) => {
                const d = analysis.phrases.find((p) => p.phrase === phrase);
                const l = live?.phrases.find((p) => p.phrase === phrase);
                const info = densityInfo[densityStatus(d, analysis.indexed)];
                return (
                  <tr key={phrase}>
                    <th scope="row">{phrase}</th>
                    <td className="num">{l ? `${l.occurrences}\u00d7` : MISSING}</td>
                    <td className="num">{d ? `${d.occurrences}\u00d7` : MISSING}</td>
                    <td className="num">{d ? `${formatOne(d.density)}%` : MISSING}</td>
                    <td>
                      <Tag color={info.color} title={info.help}>
                        {info.label}
                      </Tag>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {analysis.warnings.length > 0 ? (
        <ul className="listingWarnings" aria-label={`${label} warnings`}>
          {analysis.warnings.map((w) => (
            <li key={w}>{w}</li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
