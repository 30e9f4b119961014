import { FALLBACK_NOTE, UNCALIBRATED_NOTE } from "./metrics";

function Swatch({ tone, text, hover }: { tone: string; text: string; hover?: string }) {
  return (
    <span className="legendItem" title={hover}>
      <span className={`swatch tone-${tone}`} aria-hidden="true" />
      {text}
    </span>
  );
}

export function Legend({ difficulty, popularityDriver }: { difficulty: boolean; popularityDriver: boolean }) {
  return (
    <div role="group" aria-label="Colour legend" className="legend">
      <Swatch tone="good" text="Ranking" hover="Winning or climbing: you rank in the top 10" />
      <Swatch tone="warn" text="Opportunity" hover="Real demand you could win, or modest demand worth a look" />
      <Swatch tone="bad" text="Hard to win" hover="Leaders are much bigger, or the phrase has no demand but takes listing space" />
      <Swatch tone="none" text="Not checked" />
      {difficulty ? (
        <span className="legendItem" title={UNCALIBRATED_NOTE}>
          ≈ Uncalibrated
        </span>
      ) : null}
      {popularityDriver ? (
        <span className="legendItem" title={FALLBACK_NOTE}>
          <span className="swatch fallback" aria-hidden="true" />
          No popularity, using estimate
        </span>
      ) : null}
    </div>
  );
}
