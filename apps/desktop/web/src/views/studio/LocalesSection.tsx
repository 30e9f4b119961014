import { AlertTriangle, ArrowDown, ArrowUp, ChevronRight, RefreshCw } from "lucide-react";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Job, Listing, LocaleDraft, OptimizerState, ProjectSummary, Store } from "../../api/types";
import { formatNumber, formatSigned, MISSING } from "../../format/numbers";
import { countOf } from "../../format/text";
import { flagEmoji } from "../../format/time";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { CharCounter } from "../../ui/CharCounter";
import { cx } from "../../ui/classes";
import { ErrorDetails } from "../../ui/ErrorDetails";
import { JobStatusLine } from "../jobs/JobStatusLine";
import { LocalizeAllDialog } from "../jobs/LocalizeAllDialog";
import { checkListing, fieldLabel, fieldLimits, hasErrors, listingPatch, optimizerFields, readField } from "./fields";
import { DiffChip, DiffSide } from "./Compare";
import { FieldText } from "./FieldText";
import { ListingForm } from "./ListingForm";
import { AiSetupButton, RunErrorBox } from "./RunErrorBox";
import { groupFailures, languageName, localeSummary, nextSort, rowStatus, rowStatusInfo, savedBesides, sortLocales, unwrittenText, type Sort, type SortKey } from "./locales";
import { fieldDiff, keywordEntries } from "./scoring";

type Props = { project: ProjectSummary; state: OptimizerState; job: Job | null; busy: boolean };

export function LocalesSection({ project, state, job, busy }: Props) {
  const [sort, setSort] = useState<Sort>({ key: "language", descending: false });
  const [allOpen, setAllOpen] = useState(false);
  const adapt = useDispatchAction();
  const finish = useDispatchAction();
  const n = project.markets.filter((m) => m !== project.mainMarket).length;
  const summary = localeSummary(state.locales);
  const someWritten = summary.written > 0;
  const adaptLabel = someWritten ? `Adapt ${countOf(n, "tracked market")}` : `Adapt for ${countOf(n, "market")}`;
  const failed = state.failedLocales;
  return (
    <section className="panel localesSection" aria-label="Localization">
      <div className="sectionHead">
        <div>
          <h2 className="cardTitle">Other languages</h2>
          {someWritten ? (
            <p className="faint" title="Fields and keyword-field entries that differ from the live listing in each store. A language new to the store counts everything it fills.">
              {countOf(summary.changes, "change")} in {countOf(summary.stores, "store")}
            </p>
          ) : null}
          <p className="corePhrases">
            <span className="muted">Core phrases:</span>{" "}
            {state.corePhrases.map((p) => (
              <Tag key={p}>{p}</Tag>
            ))}
          </p>
        </div>
        <div className="sectionActions">
          <Button disabled={n === 0 || busy} loading={adapt.isPending && !allOpen} onClick={() => adapt.mutate({ type: "optimizer.localize", projectId: project.id })}>
            {adaptLabel}
          </Button>
          <Button variant={someWritten ? "secondary" : "primary"} disabled={busy} onClick={() => setAllOpen(true)}>
            Adapt to all languages
          </Button>
        </div>
      </div>
      {busy ? (
        <JobStatusLine
          title={`Localizing: ${summary.written} of ${summary.total} languages written`}
          job={job}
          detail="Finding local phrases, measuring them in each language's store and writing each language. Finished languages appear below as they're saved."
        />
      ) : null}
      <RunErrorBox state={state} kinds={["localize"]} busy={busy} />
      {failed.length > 0 && !busy ? (
        <div className="failedLocales" role="region" aria-label="Languages not written">
          <p>
            {unwrittenText(failed.length, savedBesides(state.locales, failed))}{" "}
            <Button
              size="sm"
              loading={finish.isPending}
              onClick={() => finish.mutate({ type: "optimizer.localize", projectId: project.id, remaining: true, scope: state.localizeScope })}
            >
              Finish remaining languages
            </Button>{" "}
            <AiSetupButton message={failed.map((f) => f.reason).join(" ")} />
          </p>
          <ul>
            {groupFailures(failed).map((group) => (
              <li key={group.locales.join()}>
                <strong>{group.locales.map(languageName).join(", ")}</strong> {group.text}
                {group.details.length > 0 ? <ErrorDetails detail={group.details.join("\n")} /> : null}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
      {state.locales.length === 0 ? (
        <p className="muted">
          {n === 0 ? "This app tracks one market. Adapt to all languages, or add markets to localize selectively. " : ""}
          Each language gets local candidates for your core phrases. The best one is picked by demand and difficulty, and you can switch it.
        </p>
      ) : (
        <LocaleTable project={project} state={state} sort={sort} onSort={(k) => setSort(nextSort(sort, k))} busy={busy} />
      )}
      {allOpen ? <LocalizeAllDialog projectId={project.id} store={project.store} onClose={() => setAllOpen(false)} /> : null}
    </section>
  );
}

function SortHeader({ label, column, sort, onSort }: { label: string; column: SortKey; sort: Sort; onSort: (k: SortKey) => void }) {
  const active = sort.key === column;
  const Arrow = sort.descending ? ArrowDown : ArrowUp;
  return (
    <span>
      <button
        type="button"
        className="sortBtn"
        aria-pressed={active}
        aria-label={`Sort by ${label.toLowerCase()}${active ? (sort.descending ? ", descending" : ", ascending") : ""}`}
        onClick={() => onSort(column)}
      >
        {label}
        {active ? <Arrow size={12} aria-hidden="true" /> : null}
      </button>
    </span>
  );
}

function LocaleTable({ project, state, sort, onSort, busy }: { project: ProjectSummary; state: OptimizerState; sort: Sort; onSort: (k: SortKey) => void; busy: boolean }) {
  const store = project.store;
  const [first, second] = optimizerFields[store];
  const apple = store === "apple";
  return (
    <div className={cx("localeTable", apple && "withKeywords")} role="group" aria-label="Languages">
      <div className="localeRow localeHeader">
        <SortHeader label="Language" column="language" sort={sort} onSort={onSort} />
        <span>
          <span className="visually-hidden">Tag</span>
        </span>
        <span>{fieldLabel(store, first)}</span>
        <span className="hideNarrow">{fieldLabel(store, second)}</span>
        {apple ? <span className="hideNarrow">Keywords</span> : null}
        <SortHeader label="Reach" column="reach" sort={sort} onSort={onSort} />
        <SortHeader label="Changes" column="changes" sort={sort} onSort={onSort} />
        <span>Status</span>
        <span>
          <span className="visually-hidden">Action</span>
        </span>
      </div>
      {sortLocales(state.locales, sort).map((draft) => (
        <LocaleRow key={draft.locale} project={project} state={state} draft={draft} busy={busy} />
      ))}
    </div>
  );
}

function Cell({ text, pending, className }: { text: string; pending: boolean; className?: string }) {
  return (
    <span className={cx("blur-sensitive truncate", className, (pending || !text) && "faint")} title={text || undefined}>
      {pending ? MISSING : text || "Empty"}
    </span>
  );
}

function LocaleRow({ project, state, draft, busy }: { project: ProjectSummary; state: OptimizerState; draft: LocaleDraft; busy: boolean }) {
  const [open, setOpen] = useState(false);
  const readapt = useDispatchAction();
  const store = project.store;
  const [first, second] = optimizerFields[store];
  const pending = draft.status === "pending";
  const status = rowStatus(draft, state.failedLocales, busy);
  const info = rowStatusInfo[status];
  const name = languageName(draft.locale);
  const stale = !pending && (state.stale || draft.stale);
  const m = draft.metrics;
  const bodyId = `locale-${draft.locale}`;
  const resend = () => readapt.mutate({ type: "optimizer.localize", projectId: project.id, locales: [draft.locale] });
  return (
    <div className="localeGroup" role="group" aria-label={`Locale ${draft.locale}`}>
      <div className="localeRow">
        <button type="button" className="localeToggle" aria-expanded={open} aria-controls={bodyId} onClick={() => setOpen(!open)}>
          <ChevronRight size={14} className="caret" aria-hidden="true" />
          <span aria-hidden="true">{flagEmoji(draft.market)}</span>
          <span className="localeName">
            <span className="truncate">{name}</span>
            <span className="faint truncate">{`${draft.locale} \u00b7 ${draft.market.toUpperCase()} store`}</span>
          </span>
        </button>
        <span>{m.current === null ? <Tag color="var(--accent)" title="No live listing in this language yet">NEW</Tag> : null}</span>
        <Cell text={readField(draft.listing, first)} pending={pending} />
        <Cell text={readField(draft.listing, second)} pending={pending} className="hideNarrow" />
        {store === "apple" ? <Cell text={keywordEntries(readField(draft.listing, "keywords")).join(", ")} pending={pending} className="hideNarrow" /> : null}
        <span className="num">
          {pending || m.reach === null ? (
            <span className="faint" title={pending ? undefined : "Nothing measured in the test market"}>
              {MISSING}
            </span>
          ) : (
            <span title="Reach of this draft in the locale's test market, and the change versus the live listing">
              {formatNumber(m.reach)}
              {m.reachDelta !== null && Math.round(m.reachDelta) !== 0 ? (
                <span className={m.reachDelta > 0 ? "change-good" : "change-bad"}> {formatSigned(m.reachDelta)}</span>
              ) : null}
            </span>
          )}
        </span>
        <span className="num" title={pending ? undefined : "Fields and keywords that differ from the live listing"}>
          {pending ? MISSING : m.changes}
        </span>
        <span className="localeStatus">
          {stale ? <AlertTriangle size={14} className="change-bad" aria-label="Out of date" /> : null}
          <Tag color={info.color}>{info.label}</Tag>
        </span>
        <Button size="sm" variant="ghost" icon={<RefreshCw size={14} />} aria-label={`Re-adapt ${name}`} title={`Re-adapt ${name}`} disabled={busy} onClick={resend} />
      </div>
      {open ? (
        <div id={bodyId} className="localeBody">
          {pending ? (
            <p>
              Not written yet.{" "}
              <Button size="sm" disabled={busy} onClick={resend}>
                Adapt this language
              </Button>
            </p>
          ) : (
            <LocaleBody project={project} draft={draft} stale={stale} busy={busy} onReadapt={resend} />
          )}
        </div>
      ) : null}
    </div>
  );
}

function LocaleBody({ project, draft, stale, busy, onReadapt }: { project: ProjectSummary; draft: LocaleDraft; stale: boolean; busy: boolean; onReadapt: () => void }) {
  const [editing, setEditing] = useState<Listing | null>(null);
  const save = useDispatchAction();
  const pick = useDispatchAction();
  const store = project.store;
  const check = editing ? checkListing(store, editing) : null;
  return (
    <>
      {stale ? <p className="staleNote">Main listing changed after this was written. Adapt it again.</p> : null}
      <div className="localeColumns">
        <div>
          {editing ? <ListingForm store={store} listing={editing} onChange={setEditing} /> : <ReadView store={store} draft={draft} />}
          {draft.notes ? <p className="muted">{draft.notes}</p> : null}
          <div className="optionActions">
            {editing ? (
              <>
                <Button
                  variant="primary"
                  disabled={check !== null && hasErrors(check)}
                  loading={save.isPending}
                  onClick={() =>
                    save.mutate(
                      { type: "optimizer.locale.set", projectId: project.id, locale: draft.locale, fields: listingPatch(editing) },
                      { onSuccess: () => setEditing(null) },
                    )
                  }
                >
                  Save
                </Button>
                <Button onClick={() => setEditing(null)}>Cancel</Button>
              </>
            ) : (
              <>
                <Button aria-label={`Edit ${draft.locale}`} onClick={() => setEditing({ ...draft.listing })}>
                  Edit
                </Button>
                <Button variant="ghost" disabled={busy} onClick={onReadapt}>
                  Re-adapt
                </Button>
              </>
            )}
          </div>
        </div>
        <div className="candidates">
          {draft.candidates.length === 0 ? (
            <p className="faint">No candidate phrases for this locale.</p>
          ) : (
            draft.candidates.map((group) => (
              <fieldset key={group.keyword} className="candidateGroup">
                <legend className="label">{`Local phrase for \u201c${group.keyword}\u201d`}</legend>
                {group.options.map((c) => {
                  const unmeasured = c.score === null;
                  const unmeasuredText = "Unmeasured: no volume or difficulty for this phrase in this market, so it can't be scored or picked.";
                  const descId = `${draft.locale}-${group.keyword}-${c.phrase}`.replace(/\s+/g, "_");
                  return (
                    <label
                      key={c.phrase}
                      className={cx("candidate", unmeasured && "candidateOff")}
                      title={unmeasured ? unmeasuredText : `Volume, difficulty and rank in the ${draft.market.toUpperCase()} store; combined score`}
                    >
                      <input
                        type="radio"
                        name={`${draft.locale}-${group.keyword}`}
                        checked={c.picked}
                        disabled={unmeasured}
                        aria-describedby={unmeasured ? descId : undefined}
                        onChange={() => pick.mutate({ type: "optimizer.locale.pick", projectId: project.id, locale: draft.locale, keyword: group.keyword, phrase: c.phrase })}
                      />
                      <span className="blur-sensitive">{c.phrase}</span>
                      {unmeasured ? (
                        <span className="faint">
                          unmeasured<span id={descId} className="visually-hidden"> {unmeasuredText}</span>
                        </span>
                      ) : (
                        <span className="faint num">
                          vol {formatNumber(c.volume)} · diff {formatNumber(c.difficulty)} · rank {c.rank ?? MISSING} · score {formatNumber(c.score)}
                        </span>
                      )}
                    </label>
                  );
                })}
              </fieldset>
            ))
          )}
        </div>
      </div>
    </>
  );
}

function ReadView({ store, draft }: { store: Store; draft: LocaleDraft }) {
  const live = draft.metrics.current;
  return (
    <dl className="fieldList" aria-label={live ? "Changes versus the live listing" : "New listing"}>
      {optimizerFields[store].map((field) => {
        const text = readField(draft.listing, field);
        const liveText = readField(live, field);
        const pieces = fieldDiff(field, liveText, text);
        const changed = live !== null && pieces.some((p) => p.kind !== "same");
        const removed = pieces.filter((p) => p.kind === "removed");
        return (
          <div key={field} className="fieldItem">
            <dt>
              <span className="label">
                {fieldLabel(store, field)}
                {changed ? " changed" : ""}
              </span>
              <CharCounter text={text} limit={fieldLimits[field]} />
            </dt>
            <dd className="blur-sensitive fieldValue">
              {!text && !liveText ? (
                <span className="faint">Empty</span>
              ) : live ? (
                <>
                  <DiffSide pieces={pieces} side="b" chips={field === "keywords"} />
                  {field === "keywords" && removed.length > 0 ? (
                    <span className="chips" role="group" aria-label="Removed keywords">
                      {removed.map((p) => (
                        <DiffChip key={p.text} piece={p} />
                      ))}
                    </span>
                  ) : null}
                  {field !== "keywords" && changed && liveText ? <span className="faint liveText">Live: {liveText}</span> : null}
                </>
              ) : (
                text ? <FieldText field={field} text={text} /> : <span className="faint">Empty</span>
              )}
            </dd>
          </div>
        );
      })}
    </dl>
  );
}
