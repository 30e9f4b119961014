import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { commandClient } from "../../api/commandClient";
import { reads } from "../../cache/reads";
import { formatCompact } from "../../format/numbers";
import { AppIcon } from "../../ui/AppIcon";
import { Button } from "../../ui/Button";
import { cx } from "../../ui/classes";
import { Spinner } from "../../ui/Spinner";
import type { Line } from "./tableLines";

const NEAR_PX = 200;

// The five leading apps of a line, read only once the line is revealed.
export function TopFive({ projectId, line }: { projectId: string; line: Line }) {
  const box = useRef<HTMLDivElement>(null);
  const [revealed, setRevealed] = useState(false);
  const code = line.market.country.toUpperCase();
  useEffect(() => {
    const el = box.current;
    if (!el || revealed || typeof IntersectionObserver === "undefined") return;
    const seen = new IntersectionObserver((entries) => entries.some((e) => e.isIntersecting) && setRevealed(true), {
      rootMargin: `${NEAR_PX}px`,
    });
    seen.observe(el);
    return () => seen.disconnect();
  }, [revealed]);
  const term = useQuery(reads.term(projectId, line.row.keywordId, line.market.country, revealed && line.cell.checked));
  if (!line.cell.checked) return <span className="faint">–</span>;
  return (
    <div ref={box} className="topFive">
      {!revealed ? (
        <Button size="sm" variant="ghost" aria-label={`Show top 5 for ${line.row.label} in ${code}`} onClick={() => setRevealed(true)}>
          Show top 5
        </Button>
      ) : term.isPending ? (
        <Spinner label="Loading leading apps" />
      ) : term.isError ? (
        <span className="faint">Couldn't load</span>
      ) : term.data.top.length === 0 ? (
        <span className="faint">No results</span>
      ) : (
        <ul className="topFiveList" aria-label={`Top 5 for ${line.cell.phrase} in ${code}`}>
          {term.data.top.slice(0, 5).map((t) => {
            const text = `${t.position}. ${t.app.name}${t.isMine ? " (your app)" : ""}, ${formatCompact(t.app.ratingCount)} ratings`;
            const url = t.app.storeUrl;
            return (
              <li key={t.position} className={cx(t.isMine && "mine")}>
                {url ? (
                  <button
                    type="button"
                    className="iconBtn"
                    aria-label={`Open ${t.app.name} in the store`}
                    title={`${text}. Open in the store`}
                    onClick={() => void commandClient.openExternal(url).catch(() => undefined)}
                  >
                    <AppIcon name={t.app.name} imageUrl={t.app.iconUrl} size={22} />
                  </button>
                ) : (
                  <span title={text}>
                    <AppIcon name={t.app.name} imageUrl={t.app.iconUrl} size={22} />
                  </span>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
