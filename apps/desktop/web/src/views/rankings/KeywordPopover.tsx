import { Pin, PinOff, X } from "lucide-react";
import { useQuery } from "@tanstack/react-query";
import type { MetricDriver, Store } from "../../api/types";
import { reads } from "../../cache/reads";
import { flagEmoji } from "../../format/time";
import { VerdictTag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { Popover } from "../../ui/Popover";
import { Spinner } from "../../ui/Spinner";
import { listingMarkers } from "../../ui/sparkline";
import { CompetitorItem } from "./CompetitorItem";
import { LeadingApps } from "./LeadingApps";
import { PhraseField } from "./PhraseField";
import { rankRange } from "./rankChart";
import { RankChart } from "./RankChart";
import { TermFigures } from "./TermFigures";

export type Detail = { keywordId: string; country: string; anchor: HTMLElement; byKeyboard: boolean };

type Props = {
  projectId: string;
  store: Store;
  detail: Detail | null;
  pinned: boolean;
  driver: MetricDriver;
  onPin: (pinned: boolean) => void;
  onClose: () => void;
  onAnchorGone: () => void;
};

// Everything known about one keyword in one market, beside its cell.
export function KeywordPopover({ projectId, store, detail, pinned, driver, onPin, onClose, onAnchorGone }: Props) {
  const term = useQuery(reads.term(projectId, detail?.keywordId ?? "", detail?.country ?? "", Boolean(detail)));
  const optimizer = useQuery(reads.optimizer(projectId));
  const data = term.data;
  const markers = listingMarkers(optimizer.data);
  const label = data ? `${data.label} in ${data.market.name}` : "Keyword detail";
  return (
    <Popover
      anchor={detail?.anchor ?? null}
      open={Boolean(detail)}
      onClose={onClose}
      onAnchorGone={onAnchorGone}
      width={380}
      label={label}
      placement="right"
      closeOnOutside={!pinned}
      focusOnOpen={detail?.byKeyboard ?? false}
    >
      {term.isPending ? (
        <div className="popPad">
          <Spinner label="Loading keyword detail" />
        </div>
      ) : term.isError || !data ? (
        <p className="popPad error">This keyword couldn't be loaded. It may have been removed.</p>
      ) : (
        <div className="termPop">
          <header className="termHead">
            <span className="termMarket">
              <span aria-hidden="true">{flagEmoji(data.market.country)}</span> {data.market.name}
            </span>
            <strong className="termLabel blur-sensitive truncate">{data.label}</strong>
            <VerdictTag verdict={data.cell.verdict} />
            <Button
              size="sm"
              variant="ghost"
              icon={pinned ? <PinOff size={14} /> : <Pin size={14} />}
              aria-label="Pin details"
              aria-pressed={pinned}
              title={pinned ? "Unpin: close on outside click again" : "Pin: keep open and follow the cells you click"}
              onClick={() => onPin(!pinned)}
            />
            <Button size="sm" variant="ghost" icon={<X size={14} />} aria-label="Close details" onClick={onClose} />
          </header>
          <PhraseField keywordId={data.keywordId} market={data.market.country} cell={data.cell} />
          {!data.cell.checked ? (
            <p className="muted">
              This phrase hasn't been checked in {data.market.name} yet. Run a check to see ranks and the leading apps.
            </p>
          ) : (
            <>
              <TermFigures cell={data.cell} driver={driver} store={store} />
              <section className="chartBox">
                <p className="chartCaption">
                  <span>60-day rank (log scale)</span>
                  <span className="faint num">{chartRange(data.cell.history)}</span>
                </p>
                <RankChart points={data.cell.history} markers={markers} />
                {markers
                  .filter((m) => data.cell.history.some((p) => p.day === m.day))
                  .map((m) => (
                    <p key={m.day} className="faint chartNote">
                      {m.label}
                    </p>
                  ))}
              </section>
              <LeadingApps detail={data} />
              <section>
                <h3 className="popHeading">Competitors in {data.market.name}</h3>
                {data.competitors.length ? (
                  <ul className="competitorList" aria-label="Keyword competitors">
                    {data.competitors.map((row) => (
                      <CompetitorItem key={row.app.id} row={row} />
                    ))}
                  </ul>
                ) : (
                  <p className="faint">No recurring rival for this phrase here yet.</p>
                )}
              </section>
            </>
          )}
        </div>
      )}
    </Popover>
  );
}

function chartRange(history: Parameters<typeof rankRange>[0]): string {
  const range = rankRange(history);
  return range ? `best ${range.best} · worst ${range.worst}` : "never ranked";
}
