import { useQuery } from "@tanstack/react-query";
import { commandClient } from "../../api/commandClient";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Store } from "../../api/types";
import { queryKeys } from "../../cache/queryKeys";
import { storeNames } from "../../format/labels";
import { Button } from "../../ui/Button";
import { Dialog } from "../../ui/Dialog";
import { Spinner } from "../../ui/Spinner";
import { estimateLines, startText } from "./localizeEstimate";

// Estimates, then starts, a localisation of the chosen listing into every
// listing language of the store.
export function LocalizeAllDialog({ projectId, store, onClose }: { projectId: string; store: Store; onClose: () => void }) {
  const estimate = useQuery({
    queryKey: queryKeys.localizeEstimate(projectId),
    queryFn: () => commandClient.localizeEstimate({ projectId, scope: "all" }),
  });
  const start = useDispatchAction();
  const known = estimate.data;
  return (
    <Dialog
      open
      onClose={onClose}
      title="Adapt to all languages"
      description={`Writes the chosen listing in every ${storeNames[store]} listing language, not only your tracked markets. Local phrases are found in batches and measured in each language's own store; languages are saved as they finish.`}
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button
            variant="primary"
            disabled={estimate.isPending || known?.locales === 0}
            loading={start.isPending}
            onClick={() => start.mutate({ type: "optimizer.localize", projectId, scope: "all" }, { onSuccess: onClose })}
          >
            {startText(known)}
          </Button>
        </>
      }
    >
      {estimate.isPending ? (
        <p className="faint">
          <Spinner /> Estimating
        </p>
      ) : estimate.isError ? (
        <p className="faint" role="status">
          Couldn't estimate this run. You can still start it.
        </p>
      ) : (
        <dl className="estimateList" aria-label="Estimate">
          {estimateLines(estimate.data).map(([label, value]) => (
            <div key={label} className="estimateItem">
              <dt className="muted">{label}</dt>
              <dd className="num">{value}</dd>
            </div>
          ))}
        </dl>
      )}
    </Dialog>
  );
}
