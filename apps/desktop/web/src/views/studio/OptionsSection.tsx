import { Check, CheckCircle2, Pencil, Plus, Sparkles, Star, Trash2 } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Listing, ListingOption, OptimizerState, ProjectSummary, Store } from "../../api/types";
import { formatNumber, formatSigned } from "../../format/numbers";
import { countOf } from "../../format/text";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { CharCounter } from "../../ui/CharCounter";
import { cx } from "../../ui/classes";
import { Dialog } from "../../ui/Dialog";
import { Segmented } from "../../ui/Segmented";
import { Tabs } from "../../ui/Tabs";
import { checkListing, fieldLabel, fieldLimits, hasErrors, keywordFieldHidden, NOT_VISIBLE, optimizerFields, readField } from "./fields";
import { Comparison, PhraseTable, ScorecardStrip } from "./Compare";
import { FieldText } from "./FieldText";
import { ListingForm, ListingWarnings } from "./ListingForm";
import { candidatesOf, changedFields, CURRENT, explanation, initialCore, initialSelection, optionTitle, type Candidate } from "./scoring";

type Mode = "single" | "compare";
const MODES = [
  { value: "single", label: "One at a time" },
  { value: "compare", label: "Compare" },
] as const;

export function OptionsSection({ project, state, busy }: { project: ProjectSummary; state: OptimizerState; busy: boolean }) {
  const [mode, setMode] = useState<Mode>("single");
  const [selected, setSelected] = useState<string | null>(null);
  const [partner, setPartner] = useState<string>(CURRENT);
  const [choosing, setChoosing] = useState<ListingOption | null>(null);
  const [adding, setAdding] = useState(false);
  const more = useDispatchAction();
  const store = project.store;
  const candidates = candidatesOf(state.current, state.options);
  const selectedId = selected && candidates.some((c) => c.id === selected) ? selected : initialSelection(state.options, state.chosenOptionId);
  const current = candidates.find((c) => c.id === selectedId) ?? candidates[0];
  const partnerCandidate = candidates.find((c) => c.id === partner && c.id !== current.id) ?? candidates[0];
  const market = state.mainMarket ?? "us";
  const base = state.options.find((o) => o.recommended)?.listing ?? state.current;
  return (
    <section className="panel optionsSection" aria-label="Listing options">
      <div className="sectionHead">
        <h2 className="cardTitle">Options</h2>
        <div className="sectionActions">
          <Segmented label="View" options={MODES} value={mode} onChange={setMode} />
          <Button icon={<Plus size={16} />} onClick={() => setAdding(true)}>
            Add your own
          </Button>
          <Button icon={<Sparkles size={16} />} loading={busy || more.isPending} onClick={() => more.mutate({ type: "optimizer.more", projectId: project.id, count: 2 })}>
            More options
          </Button>
        </div>
      </div>
      {state.options.length === 0 ? (
        <p className="muted">No options left. Draft more, or add your own.</p>
      ) : (
        <>
          <OptionStrip state={state} candidates={candidates} selected={current.id} onSelect={setSelected} />
          {mode === "single" ? (
            <OptionCard
              key={current.id}
              store={store}
              state={state}
              candidate={current}
              market={market}
              onChoose={(o) => setChoosing(o)}
            />
          ) : (
            <Comparison
              store={store}
              market={market}
              options={state.options}
              current={state.current}
              candidates={candidates}
              a={partnerCandidate}
              b={current}
              onA={setPartner}
              onB={setSelected}
            />
          )}
        </>
      )}
      {choosing ? <ChooseDialog projectId={project.id} option={choosing} onClose={() => setChoosing(null)} /> : null}
      {adding ? <AddOwnDialog projectId={project.id} store={store} base={base} onClose={() => setAdding(false)} /> : null}
    </section>
  );
}

function OptionStrip({ state, candidates, selected, onSelect }: { state: OptimizerState; candidates: Candidate[]; selected: string; onSelect: (id: string) => void }) {
  const tabs = useRef<(HTMLButtonElement | null)[]>([]);
  const index = candidates.findIndex((c) => c.id === selected);
  const move = (to: number) => {
    onSelect(candidates[to].id);
    tabs.current[to]?.focus();
  };
  const onKey = (event: KeyboardEvent) => {
    const last = candidates.length - 1;
    const to = { ArrowRight: Math.min(last, index + 1), ArrowLeft: Math.max(0, index - 1), Home: 0, End: last }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    move(to);
  };
  return (
    <div className="optionStrip" role="tablist" aria-label="Listing options to view" onKeyDown={onKey}>
      {candidates.map((c, i) => {
        const option = c.option;
        const isSelected = c.id === selected;
        const chosen = option !== null && option.id === state.chosenOptionId;
        const title = option ? optionTitle(option, state.options) : "Current";
        return (
          <button
            key={c.id}
            ref={(el) => {
              tabs.current[i] = el;
            }}
            type="button"
            role="tab"
            aria-selected={isSelected}
            tabIndex={isSelected ? 0 : -1}
            className="optionTab"
            onClick={() => onSelect(c.id)}
          >
            {/* Named by its own words: "Option A: {title} +12 reach,
                recommended", what it shows with the rest in hidden text. */}
            {option ? (
              <>
                <span className="optionNum" aria-hidden="true">
                  {chosen ? <CheckCircle2 size={14} /> : i}
                </span>
                <span className="visually-hidden">{c.label}: </span>
                <span className="optionTabTitle truncate">{title}</span>{" "}
                {option.recommended ? <Star size={12} className="optionStar" aria-hidden="true" /> : null}
                <span className={cx("num", option.reachDelta >= 0 ? "change-good" : "change-bad")}>{formatSigned(option.reachDelta)}</span>
                <span className="visually-hidden">
                  {" reach"}
                  {option.recommended ? ", recommended" : ""}
                  {chosen ? ", chosen" : ""}
                </span>
              </>
            ) : (
              <span className="optionTabTitle">Current</span>
            )}
          </button>
        );
      })}
    </div>
  );
}

type DetailTab = "explanation" | "phrases";

function OptionCard({ store, state, candidate, market, onChoose }: { store: Store; state: OptimizerState; candidate: Candidate; market: string; onChoose: (o: ListingOption) => void }) {
  const option = candidate.option;
  const [editing, setEditing] = useState<Listing | null>(null);
  const [tab, setTab] = useState<DetailTab>(option ? "explanation" : "phrases");
  const update = useDispatchAction();
  const remove = useDispatchAction();
  const number = option ? state.options.indexOf(option) + 1 : null;
  const title = option ? optionTitle(option, state.options) : "Current listing";
  const shown = editing ?? candidate.listing;
  const check = checkListing(store, shown);
  const changed = option ? changedFields(store, state.current, option.listing) : [];
  const chosen = option !== null && option.id === state.chosenOptionId;
  const label = option ? option.label : "Current listing";
  const MARKET = market.toUpperCase();
  const poolSize = new Set(state.options.flatMap((o) => o.phrases.map((p) => p.phrase.toLowerCase()))).size;
  const detailTabs = [
    ...(option ? [{ value: "explanation" as const, label: "Explanation" }] : []),
    { value: "phrases" as const, label: `${MARKET} phrases ${poolSize}` },
  ];
  return (
    <article className="optionCard" aria-label={label}>
      <header className="optionHead">
        {number !== null ? <span className="optionNum big">{number}</span> : null}
        <h3 className="optionTitle">{title}</h3>
        {option && option.label !== title ? <span className="faint">{option.label}</span> : null}
        {option?.recommended ? <Tag color="var(--accent)">Recommended</Tag> : null}
        {option?.custom ? <Tag color="var(--warn)">Your edit</Tag> : null}
        {chosen ? (
          <Tag color="var(--good)">
            <Check size={12} aria-hidden="true" /> Chosen
          </Tag>
        ) : null}
        {option ? <span className="faint">{countOf(changed.length, "field")} changed</span> : null}
      </header>
      <div className="optionBody">
        <div className="optionFields">
          {editing ? (
            <ListingForm store={store} listing={editing} onChange={setEditing} />
          ) : (
            <>
              <dl className="fieldList">
                {optimizerFields[store].map((f) => {
                  const text = readField(candidate.listing, f);
                  const isChanged = changed.includes(f);
                  const hidden = f === "keywords" && candidate.id === CURRENT && keywordFieldHidden(store, candidate.listing);
                  return (
                    <div key={f} className={cx("fieldItem", isChanged && "fieldChanged")}>
                      <dt>
                        <span className="label">
                          {fieldLabel(store, f)}
                          {isChanged ? <span className="visually-hidden"> (changed)</span> : null}
                        </span>
                        {hidden ? null : <CharCounter text={text} limit={fieldLimits[f]} />}
                      </dt>
                      <dd className={text ? "blur-sensitive fieldValue" : "faint fieldValue"}>{hidden ? NOT_VISIBLE : text ? <FieldText field={f} text={text} /> : "Empty"}</dd>
                    </div>
                  );
                })}
              </dl>
              <ListingWarnings warnings={check.warnings} />
            </>
          )}
          {option ? (
            <div className="optionActions">
              {editing ? (
                <>
                  <Button
                    variant="primary"
                    disabled={hasErrors(check)}
                    loading={update.isPending}
                    onClick={() =>
                      update.mutate(
                        { type: "optimizer.option.update", projectId: state.projectId, optionId: option.id, listing: editing },
                        { onSuccess: () => setEditing(null) },
                      )
                    }
                  >
                    Save changes
                  </Button>
                  <Button onClick={() => setEditing(null)}>Cancel</Button>
                </>
              ) : (
                <>
                  <Button
                    variant={chosen ? "secondary" : "primary"}
                    icon={chosen ? undefined : <Check size={16} />}
                    onClick={() => onChoose(option)}
                  >
                    {chosen ? "Change phrases" : "Use this option"}
                    <span className="visually-hidden"> ({option.label})</span>
                  </Button>
                  <Button icon={<Pencil size={14} />} onClick={() => setEditing({ ...option.listing })}>
                    Edit
                  </Button>
                  <Button
                    variant="ghost"
                    icon={<Trash2 size={16} />}
                    aria-label={`Remove ${option.label}`}
                    title="Remove this option"
                    loading={remove.isPending}
                    onClick={() => remove.mutate({ type: "optimizer.option.remove", projectId: state.projectId, optionId: option.id })}
                  />
                </>
              )}
            </div>
          ) : null}
        </div>
        <ScorecardStrip store={store} options={state.options} candidate={candidate} />
      </div>
      <div className="optionDetails">
        <Tabs label={option ? `Details for ${option.label}` : "Details for the current listing"} tabs={detailTabs} value={tab} onChange={setTab} />
        {tab === "explanation" && option ? (
          <div className="explanation">
            {explanation(store, option, state.options, state.current).map((s) => (
              <p key={s}>{s}</p>
            ))}
          </div>
        ) : (
          <PhraseTable
            store={store}
            options={state.options}
            candidate={candidate}
            caption={`${MARKET} phrases for ${option ? option.label : "the current listing"}`}
          />
        )}
      </div>
    </article>
  );
}

const MAX_CORE = 4;

function ChooseDialog({ projectId, option, onClose }: { projectId: string; option: ListingOption; onClose: () => void }) {
  const [picked, setPicked] = useState<string[]>(() => initialCore(option));
  const choose = useDispatchAction();
  const full = picked.length >= MAX_CORE;
  const toggle = (phrase: string, on: boolean) => setPicked((list) => (on ? [...list, phrase] : list.filter((p) => p !== phrase)));
  return (
    <Dialog
      open
      onClose={onClose}
      title={`Use ${option.label}`}
      description="Pick up to four core phrases. Each market gets a local version of these, measured before it's written in."
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button
            variant="primary"
            disabled={picked.length === 0}
            loading={choose.isPending}
            onClick={() => choose.mutate({ type: "optimizer.choose", projectId, optionId: option.id, corePhrases: picked }, { onSuccess: onClose })}
          >
            Use these phrases
          </Button>
        </>
      }
    >
      <fieldset className="coreList">
        <legend className="label">Core phrases</legend>
        {option.phrases.map((p) => {
          const on = picked.includes(p.phrase);
          return (
            <label key={p.phrase} className="coreRow">
              <input type="checkbox" checked={on} disabled={!on && full} onChange={(e) => toggle(p.phrase, e.target.checked)} />
              <span>{p.phrase}</span>
              <span className="faint num">
                volume {formatNumber(p.volume)} · difficulty {formatNumber(p.difficulty)}
              </span>
            </label>
          );
        })}
      </fieldset>
      <p className="faint" aria-live="polite">
        {picked.length} of {MAX_CORE} picked
      </p>
    </Dialog>
  );
}

function AddOwnDialog({ projectId, store, base, onClose }: { projectId: string; store: Store; base: Listing; onClose: () => void }) {
  const [listing, setListing] = useState<Listing>({ ...base });
  const add = useDispatchAction();
  const check = checkListing(store, listing);
  return (
    <Dialog
      open
      wide
      onClose={onClose}
      title="Add your own option"
      description="It's scored the same way as the drafted ones."
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button
            variant="primary"
            disabled={hasErrors(check)}
            loading={add.isPending}
            onClick={() => add.mutate({ type: "optimizer.option.add", projectId, listing, label: "Your option" }, { onSuccess: onClose })}
          >
            Add option
          </Button>
        </>
      }
    >
      <ListingForm store={store} listing={listing} onChange={setListing} />
    </Dialog>
  );
}
