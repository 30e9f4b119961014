import { Fragment, memo } from "react";
import type { Cell, MetricDriver } from "../../api/types";
import { cx } from "../../ui/classes";
import { RankDelta } from "../../ui/RankDelta";
import { cellHover, cellLabel } from "./cellText";
import { metricIcons } from "./icons";
import { cellFlags, medalOf, toneOf, type Metric } from "./metrics";

type Props = {
  label: string;
  country: string;
  cell: Cell;
  metrics: readonly Metric[];
  driver: MetricDriver;
  r: number;
  c: number;
  tabbable: boolean;
  open: boolean;
  // Whether it draws its figures; its name says them either way.
  drawn: boolean;
};

function Zone({ metric, value, prefix, missing }: { metric: Metric; value: number | null; prefix?: string; missing?: boolean }) {
  const Icon = metricIcons[metric];
  return (
    <span className={cx("zone", `zone-${metric}`, missing && "zoneMissing")}>
      {Icon ? <Icon size={10} aria-hidden="true" /> : null}
      <span className="num">{value === null ? "–" : `${prefix ?? ""}${value}`}</span>
    </span>
  );
}

// One keyword in one market: tone by verdict, one zone per visible metric;
// drawn again only when its inputs change (a row is drawn again whole when
// more of its markets come into view).
export const HeatCell = memo(function HeatCell({ label, country, cell, metrics, driver, r, c, tabbable, open, drawn }: Props) {
  const flags = cellFlags(cell, driver);
  const medal = medalOf(cell);
  const zoneOf = (metric: Metric) => {
    if (metric === "rank") {
      return (
        <span className={cx("zone", "zone-rank", medal && `medal-${medal}`)}>
          <span className="rankNum num">{cell.rank ?? "–"}</span>{" "}
          <RankDelta now={cell.rank} before={cell.prevRank} />
        </span>
      );
    }
    if (metric === "difficulty") return <Zone metric={metric} value={cell.estimate.difficulty} prefix={flags.uncalibrated ? "≈" : ""} />;
    if (metric === "volume") return <Zone metric={metric} value={cell.estimate.volume} />;
    return <Zone metric={metric} value={cell.popularity?.score ?? null} missing={!cell.popularity} />;
  };
  return (
    <button
      type="button"
      role="gridcell"
      className={cx(
        "heatCell",
        `tone-${toneOf(cell)}`,
        !cell.checked && "unchecked",
        cell.overridden && "custom",
        flags.fallback && "fallback",
        flags.faded && "faded",
        open && "open",
      )}
      tabIndex={tabbable ? 0 : -1}
      aria-label={cellLabel(label, country, cell, metrics, flags)}
      aria-expanded={open}
      title={cellHover(cell, flags)}
      data-r={r}
      data-c={c}
      data-verdict={cell.verdict}
      data-calibration={cell.calibration}
      data-demand-source={cell.demandSource}
      data-fallback={flags.fallback || undefined}
      data-faded={flags.faded || undefined}
      data-medal={medal ?? undefined}
    >
      {!drawn ? null : !cell.checked ? (
        <span className="zone zoneWide faint">–</span>
      ) : (
        // Spaces between the zones keep the figures apart in the cell's
        // text, as its name says them; a flex row does not draw them.
        metrics.map((metric, i) => (
          <Fragment key={metric}>
            {i > 0 ? " " : null}
            {zoneOf(metric)}
          </Fragment>
        ))
      )}
    </button>
  );
});
