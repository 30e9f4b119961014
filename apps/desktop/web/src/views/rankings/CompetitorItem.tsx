import type { CompetitorRow } from "../../api/types";
import { formatCompact, formatOne } from "../../format/numbers";
import { AppIcon } from "../../ui/AppIcon";

// One recurring rival: how often it leads and its average rank.
export function CompetitorItem({ row }: { row: CompetitorRow }) {
  return (
    <li className="competitor">
      <AppIcon name={row.app.name} imageUrl={row.app.iconUrl} size={24} />
      <span className="competitorText">
        <span className="truncate competitorName" title={row.app.name}>
          {row.app.name}
        </span>
        <span className="faint">
          Ahead in {row.aheadCount} of {row.sharedPhrases} · {formatCompact(row.app.ratingCount)} ratings
        </span>
      </span>
      <span className="competitorRank">
        <strong className="num">{formatOne(row.avgRank)}</strong>
        <span className="faint">avg rank</span>
      </span>
    </li>
  );
}
