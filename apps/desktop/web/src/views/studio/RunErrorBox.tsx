import { aiRunReason, aiSetupOf } from "../../api/aiAnswer";
import { useDispatchAction } from "../../api/dispatchAction";
import { aiFixLabels } from "../../api/errors";
import type { OptimizerRunKind, OptimizerState } from "../../api/types";
import { timeAgo } from "../../format/time";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { ErrorDetails } from "../../ui/ErrorDetails";

// A failed drafting or localization run of the kinds given, with its fix and a retry.
const runLabels: Record<OptimizerRunKind, string> = { start: "Drafting options", more: "More options", localize: "Localization" };

export function RunErrorBox({ state, kinds, busy }: { state: OptimizerState; kinds: readonly OptimizerRunKind[]; busy: boolean }) {
  const retry = useDispatchAction();
  const error = state.lastError;
  if (!error || !kinds.includes(error.kind) || busy) return null;
  // A localization that left languages unwritten is told once, by the list of those languages.
  if (error.kind === "localize" && state.failedLocales.length > 0) return null;
  const label = runLabels[error.kind];
  const reason = aiRunReason(error.message);
  const projectId = state.projectId;
  const resend = () => {
    if (error.kind === "start") retry.mutate({ type: "optimizer.start", projectId, locale: state.mainLocale ?? "en-US" });
    else if (error.kind === "more") retry.mutate({ type: "optimizer.more", projectId, count: 2 });
    else retry.mutate({ type: "optimizer.localize", projectId, ...(state.localizeScope === "all" ? { scope: "all" as const } : {}) });
  };
  return (
    <div className="runError" role="alert" aria-label={`${label} failed`}>
      <div>
        <p>
          <strong>{label} failed</strong> {timeAgo(error.at)}: {reason.text}
        </p>
        {reason.detail ? <ErrorDetails detail={reason.detail} /> : null}
      </div>
      <div className="runErrorActions">
        <AiSetupButton message={error.message} />
        <Button size="sm" loading={retry.isPending} onClick={resend}>
          Retry
        </Button>
      </div>
    </div>
  );
}

// The AI setting that fixes a run's failure, when its words name one.
export function AiSetupButton({ message }: { message: string }) {
  const setup = aiSetupOf(message);
  if (setup === null) return null;
  const fix = setup === "setup" ? null : setup;
  return (
    <Button size="sm" variant="ghost" onClick={() => uiStore.getState().openSettings("ai", fix)}>
      {fix ? aiFixLabels[fix] : "Set up AI"}
    </Button>
  );
}
