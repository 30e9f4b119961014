import type { ReactNode } from "react";
import type { Cell, MetricDriver, PopularitySource, Store } from "../../api/types";
import { Meter } from "../../ui/Meter";
import { RankDelta } from "../../ui/RankDelta";
import { useMissingPopularityText } from "../shared/popularityGap";
import { FALLBACK_NOTE, UNCALIBRATED_NOTE } from "./metrics";
import { TrendLine } from "./TrendLine";

const popularitySources: Record<PopularitySource, string> = {
  apple_ads: "Apple Ads popularity",
  google_ads_planner: "Google Ads web searches",
  imported: "Imported",
};

function Figure({ name, children }: { name: string; children: ReactNode }) {
  return (
    <div className="figure">
      <span className="figureName">{name}</span>
      <span className="figureValue">{children}</span>
    </div>
  );
}

// Rank, volume, difficulty and popularity of one checked cell.
export function TermFigures({ cell, driver, store }: { cell: Cell; driver: MetricDriver; store: Store }) {
  const noPopularity = useMissingPopularityText(store);
  const volumes = cell.history.map((p) => p.volume);
  const difficulties = cell.history.map((p) => p.difficulty);
  return (
    <div className="figures">
      <Figure name="Rank">
        <strong className="num figureBig">{cell.rank ?? "Not ranked"}</strong>
        <RankDelta now={cell.rank} before={cell.prevRank} />
      </Figure>
      <Figure name="Est. volume">
        <Meter value={cell.estimate.volume} label="Estimated volume" />
        <TrendLine values={volumes} metric="Estimated volume" />
      </Figure>
      <Figure name="Difficulty">
        <Meter value={cell.estimate.difficulty} label="Difficulty" invert />
        <TrendLine values={difficulties} metric="Difficulty" />
        {cell.calibration === "uncalibrated" ? (
          <span className="faint" title={UNCALIBRATED_NOTE}>
            ≈ Uncalibrated
          </span>
        ) : null}
      </Figure>
      <Figure name="Popularity">
        {cell.popularity ? (
          <>
            <Meter value={cell.popularity.score} label="Popularity" />
            <span className="faint">{popularitySources[cell.popularity.source]}</span>
          </>
        ) : (
          <span className="faint">
            {driver === "popularity" && cell.demandSource === "estimate" ? FALLBACK_NOTE : noPopularity}
          </span>
        )}
      </Figure>
    </div>
  );
}
