import type { BoardRow, MarketInfo } from "../../api/types";
import { flagEmoji } from "../../format/time";
import { cx } from "../../ui/classes";
import { marketSummary, summaryTail } from "./marketSummary";

// One card per market: top-10 count, week trend and the next keyword to push.
export function MarketStrip({
  rows,
  markets,
  focused,
  onFocus,
}: {
  rows: readonly BoardRow[];
  markets: readonly MarketInfo[];
  focused: string | null;
  onFocus: (country: string | null) => void;
}) {
  return (
    <ul className="strip" aria-label="Markets at a glance">
      {markets.map((m) => {
        const s = marketSummary(rows, m);
        const pressed = focused === m.country;
        const fill = s.total === 0 ? 0 : Math.round((s.top10 / s.total) * 100);
        return (
          <li key={m.country}>
            <button
              type="button"
              className={cx("stripCard", pressed && "pressed")}
              aria-pressed={pressed}
              onClick={() => onFocus(pressed ? null : m.country)}
            >
              <span className="stripHead">
                <span aria-hidden="true">{flagEmoji(m.country)}</span>
                <span className="truncate">{m.name}</span>
                {s.trend ? (
                  <span className={cx("stripTrend num", s.trend > 0 ? "up" : "down")} title="Change in top-10 keywords versus a week ago">
                    {s.trend > 0 ? `+${s.trend}` : `\u2212${-s.trend}`}
                  </span>
                ) : null}
              </span>
              <span className="stripCount">
                <strong className={`num tone-ink-${s.tone}`}>{s.top10}</strong>
                <span className="faint num">/{s.total}</span>
                <span className="faint">in the top 10</span>
              </span>
              <span className="stripBar">
                <span className={`stripFill tone-bg-${s.tone}`} style={{ width: `${fill}%` }} />
              </span>
              <span className="stripClimb faint truncate">
                {s.climb ? (
                  <>
                    Climb next <span className="blur-sensitive">{s.climb.label}</span> <span className="num">#{s.climb.rank}</span>
                  </>
                ) : s.top10 > 0 ? (
                  "Every ranked keyword is top 3"
                ) : (
                  "Nothing ranked here yet"
                )}
              </span>
              <span className="visually-hidden">{summaryTail(s, pressed)}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
