import { useQuery } from "@tanstack/react-query";
import { ListChecks } from "lucide-react";
import { useRef, useState } from "react";
import { commandClient } from "../../api/commandClient";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Board } from "../../api/types";
import { queryKeys } from "../../cache/queryKeys";
import { countOf } from "../../format/text";
import { Button } from "../../ui/Button";
import { Popover } from "../../ui/Popover";
import { toast } from "../../ui/toast";
import { estimateText } from "./estimateText";

const ESTIMATE_FRESH_MS = 10_000;

// "Choose markets…": check a subset of the board's markets, with an estimate.
export function SubsetChooser({ board, busy }: { board: Board; busy: boolean }) {
  const anchor = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  const [picked, setPicked] = useState<string[]>([board.project.mainMarket]);
  const run = useDispatchAction();
  const projectId = board.project.id;
  const markets = board.markets.map((m) => m.country).filter((c) => picked.includes(c));
  const estimate = useQuery({
    queryKey: queryKeys.checkEstimate(projectId, markets),
    queryFn: () => commandClient.checkEstimate({ projectId, markets, force: true }),
    enabled: open && markets.length > 0,
    staleTime: ESTIMATE_FRESH_MS,
  });
  const toggle = (country: string) =>
    setPicked(picked.includes(country) ? picked.filter((c) => c !== country) : [...picked, country]);
  const start = () =>
    run.mutate(
      { type: "check.run", projectId, markets, force: true },
      {
        onSuccess: () => {
          toast.success(`Checking ${countOf(markets.length, "market")}`);
          setOpen(false);
        },
      },
    );
  return (
    <>
      <Button
        ref={anchor}
        icon={<ListChecks size={15} />}
        aria-label="Choose markets…"
        title="Check only some markets"
        disabled={busy}
        className="splitEnd"
        onClick={() => setOpen(!open)}
      />
      <Popover anchor={anchor.current} open={open} onClose={() => setOpen(false)} width={340} label="Check selected markets">
        <div className="subset">
          <strong>Check only some markets</strong>
          <p className="faint">Faster than a full check and lighter on store rate limits.</p>
          <div className="quickRow">
            <Button size="sm" onClick={() => setPicked([board.project.mainMarket])}>
              Main market only
            </Button>
            <Button size="sm" onClick={() => setPicked(board.markets.map((m) => m.country))}>
              All
            </Button>
            <Button size="sm" onClick={() => setPicked([])}>
              None
            </Button>
          </div>
          <ul className="checkList">
            {board.markets.map((m) => (
              <li key={m.country}>
                <label className="checkRow">
                  <input type="checkbox" checked={picked.includes(m.country)} onChange={() => toggle(m.country)} />
                  <span className="truncate">{m.name}</span>
                  <span className="faint code">{m.country.toUpperCase()}</span>
                </label>
              </li>
            ))}
          </ul>
          {markets.length > 0 && estimate.data ? (
            <p className="estimateLine num" data-testid="check-estimate">
              {estimateText(estimate.data.requests, estimate.data.etaSeconds)}
            </p>
          ) : null}
          <Button variant="primary" disabled={picked.length === 0} loading={run.isPending} onClick={start}>
            Check {countOf(picked.length, "market")}
          </Button>
        </div>
      </Popover>
    </>
  );
}
