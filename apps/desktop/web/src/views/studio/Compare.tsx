import type { CoverageField, Listing, ListingOption, Store } from "../../api/types";
import { formatNumber, formatSigned, MISSING } from "../../format/numbers";
import { CharCounter } from "../../ui/CharCounter";
import { cx } from "../../ui/classes";
import { fieldLabel, fieldLimits, keywordFieldHidden, optimizerFields, readField, type ListingField } from "./fields";
import {
  bandOf,
  changeDisplay,
  comparable,
  CURRENT,
  explanation,
  fieldDiff,
  gainsAndLosses,
  phrasePool,
  poolCoverage,
  scorecardOf,
  sidePieces,
  type Candidate,
  type DiffPiece,
  type DiffSideName,
  type PoolPhrase,
  type SidePiece,
} from "./scoring";

export function Change({ value, suffix = "", lowerIsBetter = false }: { value: number; suffix?: string; lowerIsBetter?: boolean }) {
  const { text, tone } = changeDisplay(value, lowerIsBetter);
  return <span className={`change change-${tone} num`}>{`${text}${suffix}`}</span>;
}

// Reach, difficulty, phrases covered and the reach impact of one candidate.
export function ScorecardStrip({ store, options, candidate }: { store: Store; options: readonly ListingOption[]; candidate: Candidate }) {
  const card = scorecardOf(store, options, candidate);
  if (!card) return null;
  const option = candidate.option;
  const versus = (value: number, lowerIsBetter = false) => {
    const { text } = changeDisplay(value, lowerIsBetter);
    return text === "\u00b10" ? "No change versus live listing" : `${text} versus live listing`;
  };
  return (
    <div className="scorecard" role="group" aria-label="Scorecard">
      <div className="scoreItem">
        <strong className="scoreBig num">{formatNumber(card.reach)}</strong>
        <span className="faint">
          reach{" "}
          {option ? (
            <span aria-label={versus(option.reachDelta)}>
              <Change value={option.reachDelta} /> vs now
            </span>
          ) : null}
        </span>
      </div>
      <div className="scoreItem">
        <strong className="scoreBig num">{formatNumber(card.difficulty)}</strong>
        <span className="faint">
          difficulty{" "}
          {option ? (
            <span aria-label={versus(option.difficultyDelta, true)}>
              <Change value={option.difficultyDelta} lowerIsBetter /> vs now
            </span>
          ) : null}
        </span>
      </div>
      <div className="scoreItem">
        <strong className="scoreBig num">
          {card.covered}/{card.total}
        </strong>
        <span className="faint">phrases covered</span>
      </div>
      {option && card.impact !== null ? (
        <div className="scoreItem">
          <strong className="scoreBig" aria-label={versus(card.impact)}>
            <Change value={card.impact} suffix="%" />
          </strong>
          <span className="faint">est. reach impact</span>
        </div>
      ) : null}
    </div>
  );
}

const coveredLabel = (store: Store, field: CoverageField) => (field === "none" ? "Not covered" : fieldLabel(store, field));

export function PhraseTable({ store, options, candidate, caption }: { store: Store; options: readonly ListingOption[]; candidate: Candidate; caption: string }) {
  const rows = poolCoverage(store, phrasePool(options), candidate).sort((a, b) => (b.volume ?? -1) - (a.volume ?? -1));
  return (
    <div className="tableScroll">
      <table className="dataTable compactTable phraseTable">
        <caption className="visually-hidden">{caption}</caption>
        <thead>
          <tr>
            <th scope="col">Phrase</th>
            <th scope="col" className="num">Volume</th>
            <th scope="col" className="num">Difficulty</th>
            <th scope="col" className="num">Popularity</th>
            <th scope="col" className="num">Rank</th>
            <th scope="col">Covered by</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((p) => (
            <tr key={p.phrase}>
              <th scope="row">{p.phrase}</th>
              <td className="num">{formatNumber(p.volume)}</td>
              <td className="num" title={bandOf(p.difficulty)}>
                {formatNumber(p.difficulty)}
              </td>
              <td className={cx("num", p.popularity === null && "faint")}>{formatNumber(p.popularity)}</td>
              <td className="num">{formatNumber(p.rank)}</td>
              <td className={p.coveredBy === "none" ? "faint" : undefined}>{coveredLabel(store, p.coveredBy)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

// One side of a diff: the unchanged pieces with this side's own changes.
export function DiffSide({ pieces, side, chips }: { pieces: readonly DiffPiece[]; side: DiffSideName; chips: boolean }) {
  const shown = sidePieces(pieces, side);
  if (shown.length === 0) return <span className="faint">Empty</span>;
  if (chips) {
    return (
      <span className="chips">
        {shown.map((p, i) => (
          <DiffChip key={i} piece={p} />
        ))}
      </span>
    );
  }
  return (
    <span className="diffText">
      {shown.map((p, i) => (p.kind === "same" ? <span key={i}>{p.text}</span> : p.kind === "added" ? <ins key={i}>{p.text}</ins> : <del key={i}>{p.text}</del>))}
    </span>
  );
}

export function DiffChip({ piece }: { piece: SidePiece }) {
  const inner = piece.kind === "added" ? <ins>{piece.text}</ins> : piece.kind === "removed" ? <del>{piece.text}</del> : piece.text;
  return <span className={`chip diffChip diff-${piece.kind}`}>{inner}</span>;
}

type CompareProps = {
  store: Store;
  market: string;
  options: readonly ListingOption[];
  current: Listing;
  candidates: readonly Candidate[];
  a: Candidate;
  b: Candidate;
  onA: (id: string) => void;
  onB: (id: string) => void;
};

export function Comparison({ store, market, options, current, candidates, a: shownA, b: shownB, onA, onB }: CompareProps) {
  const [a, b] = comparable(store, shownA, shownB);
  const ca = scorecardOf(store, options, a);
  const cb = scorecardOf(store, options, b);
  const { gained, lost } = gainsAndLosses(store, options, a, b);
  return (
    <section className="comparison" aria-label={`Compare ${a.label} with ${b.label}`}>
      <div className="compareBar">
        <CandidateSelect label="Compare" candidates={candidates} value={a.id} onChange={onA} />
        <CandidateSelect label="with" candidates={candidates} value={b.id} onChange={onB} />
        <span className="compareLegend faint">
          <del>removed</del> <ins>added</ins>
        </span>
      </div>
      {ca && cb ? (
        <div className="tableScroll">
          <table className="dataTable compactTable" aria-label="Scorecard">
            <thead>
              <tr>
                <th scope="col">
                  <span className="visually-hidden">Metric</span>
                </th>
                <th scope="col" className="num">{a.label}</th>
                <th scope="col" className="num">{b.label}</th>
                <th scope="col" className="num">Change</th>
              </tr>
            </thead>
            <tbody>
              <tr>
                <th scope="row">Reach</th>
                <td className="num">{formatNumber(ca.reach)}</td>
                <td className="num">{formatNumber(cb.reach)}</td>
                <td className="num"><Change value={cb.reach - ca.reach} /></td>
              </tr>
              <tr>
                <th scope="row">Difficulty</th>
                <td className="num">{formatNumber(ca.difficulty)}</td>
                <td className="num">{formatNumber(cb.difficulty)}</td>
                <td className="num"><Change value={cb.difficulty - ca.difficulty} lowerIsBetter /></td>
              </tr>
              <tr>
                <th scope="row">{market.toUpperCase()} phrases covered</th>
                <td className="num">{ca.covered}/{ca.total}</td>
                <td className="num">{cb.covered}/{cb.total}</td>
                <td className="num"><Change value={cb.covered - ca.covered} /></td>
              </tr>
              <tr>
                <th scope="row">Est. reach impact</th>
                <td className="num">{ca.impact === null ? MISSING : `${formatSigned(ca.impact)}%`}</td>
                <td className="num">{cb.impact === null ? MISSING : `${formatSigned(cb.impact)}%`}</td>
                <td className="num">{ca.impact === null || cb.impact === null ? MISSING : <Change value={cb.impact - ca.impact} suffix=" pts" />}</td>
              </tr>
            </tbody>
          </table>
        </div>
      ) : null}
      <FieldDifferences store={store} a={shownA} b={shownB} />
      <div className="gainsLosses" role="group" aria-label="Phrase gains and losses">
        <PhraseColumn title={`Newly covered by ${b.label}`} tone="good" mark="+" phrases={gained} empty="No phrases gained." />
        <PhraseColumn title={`Dropped by ${b.label}`} tone="bad" mark={"\u2212"} phrases={lost} empty="Nothing dropped." />
      </div>
      {b.option ? (
        <aside className="whyBox" aria-label={`Why ${b.label}`}>
          <h3>Why {b.label}</h3>
          {explanation(store, b.option, options, current).map((s) => (
            <p key={s}>{s}</p>
          ))}
        </aside>
      ) : null}
    </section>
  );
}

function CandidateSelect({ label, candidates, value, onChange }: { label: string; candidates: readonly Candidate[]; value: string; onChange: (id: string) => void }) {
  return (
    <label className="compareSelect">
      <span className="label">{label}</span>
      <select className="input" value={value} onChange={(e) => onChange(e.target.value)}>
        {candidates.map((c) => (
          <option key={c.id} value={c.id}>
            {c.label}
          </option>
        ))}
      </select>
    </label>
  );
}

function FieldDifferences({ store, a, b }: { store: Store; a: Candidate; b: Candidate }) {
  return (
    <div className="fieldDiffs" role="table" aria-label="Field differences">
      <div role="row" className="fieldDiffRow fieldDiffHead">
        <span role="columnheader">Field</span>
        <span role="columnheader">{a.label}</span>
        <span role="columnheader">{b.label}</span>
      </div>
      {optimizerFields[store].map((field: ListingField) => {
        const ta = readField(a.listing, field);
        const tb = readField(b.listing, field);
        // A keyword field that is not visible is no difference to show.
        const hidden = (c: Candidate) => field === "keywords" && c.id === CURRENT && keywordFieldHidden(store, c.listing);
        const unknown = hidden(a) || hidden(b);
        const same = !unknown && ta.trim() === tb.trim();
        const pieces = fieldDiff(field, ta, tb);
        const cell = (c: Candidate, text: string, side: "a" | "b") =>
          hidden(c) ? (
            <span className="faint">Not visible</span>
          ) : (
            <>
              <DiffSide pieces={unknown ? fieldDiff(field, text, text) : pieces} side={side} chips={field === "keywords"} />{" "}
              <CharCounter text={text} limit={fieldLimits[field]} />
            </>
          );
        return (
          <div role="row" key={field} className={cx("fieldDiffRow", same && "fieldDiffSame")}>
            <span role="rowheader" className="label">
              {fieldLabel(store, field)}
              {same ? <span className="faint"> same</span> : null}
            </span>
            <span role="cell" className="blur-sensitive">
              {cell(a, ta, "a")}
            </span>
            <span role="cell" className="blur-sensitive">
              {cell(b, tb, "b")}
            </span>
          </div>
        );
      })}
    </div>
  );
}

function PhraseColumn({ title, tone, mark, phrases, empty }: { title: string; tone: "good" | "bad"; mark: string; phrases: readonly PoolPhrase[]; empty: string }) {
  return (
    <div className={`phraseColumn tone-${tone}`}>
      <h3>
        {title} <span className="faint num">{phrases.length}</span>
      </h3>
      {phrases.length === 0 ? (
        <p className="faint">{empty}</p>
      ) : (
        <ul>
          {phrases.map((p) => (
            <li key={p.phrase}>
              <span className="phraseMark" aria-hidden="true">{mark}</span> {p.phrase}{" "}
              <span className="faint num" title="Volume, difficulty, popularity">
                vol {formatNumber(p.volume)} / diff {formatNumber(p.difficulty)} / pop {formatNumber(p.popularity)}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
