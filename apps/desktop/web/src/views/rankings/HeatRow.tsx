import { memo } from "react";
import type { BoardRow, MetricDriver } from "../../api/types";
import { HeatCell } from "./HeatCell";
import { sourceInfo } from "./icons";
import type { Metric } from "./metrics";

type Props = {
  row: BoardRow;
  r: number;
  countries: readonly string[];
  metrics: readonly Metric[];
  template: string;
  driver: MetricDriver;
  openCountry: string | null;
  tabCol: number | null;
  // The columns, from the left, whose cells draw their figures.
  drawn: number;
};

function rowHover(row: BoardRow): string {
  const { top10, markets, bestRank } = row.summary;
  return `Top 10 in ${top10} of ${markets} markets${bestRank !== null ? `, best rank ${bestRank}` : ""}`;
}

// One keyword across the shown markets; re-renders only when its inputs change.
export const HeatRow = memo(function HeatRow({ row, r, countries, metrics, template, driver, openCountry, tabCol, drawn }: Props) {
  const source = sourceInfo[row.source];
  const Icon = source.icon;
  return (
    <div role="row" className="heatRow" style={{ gridTemplateColumns: template }}>
      <div role="rowheader" className="heatHead">
        <span title={source.hover} className="sourceIcon">
          <Icon size={13} aria-label={source.hover} />
        </span>
        <span className="heatLabel blur-sensitive truncate" title={row.label}>
          {row.label}
        </span>
        <span className="heatCount num faint" title={rowHover(row)}>
          {row.summary.top10}/{row.summary.markets}
        </span>
      </div>
      {countries.map((country, c) => {
        const cell = row.cells[country];
        if (!cell) return <div key={country} role="gridcell" className="heatEmpty" />;
        return (
          <HeatCell
            key={country}
            label={row.label}
            country={country}
            cell={cell}
            metrics={metrics}
            driver={driver}
            r={r}
            c={c}
            tabbable={tabCol === c}
            open={openCountry === country}
            drawn={c < drawn}
          />
        );
      })}
    </div>
  );
});
