import { useQuery } from "@tanstack/react-query";
import { useDispatchAction } from "../../api/dispatchAction";
import type { ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { Button } from "../../ui/Button";
import { dismissedJobs, lastFailure } from "./failedJobs";

// The project's set-up (its name, icon and listing from the store) when it
// last failed: a project added offline otherwise carries its id as a name
// without a word.
export function useSetupFailed(projectId: string): boolean {
  const jobs = useQuery(reads.snapshot()).data?.jobs;
  return lastFailure(jobs, projectId, ["resync"], dismissedJobs((s) => s.ids)) !== null;
}

export function SetupFailed({ project }: { project: ProjectSummary }) {
  const send = useDispatchAction();
  return (
    <span className="rowFigure">
      <strong className="error">Set-up failed</strong>
      <Button
        size="sm"
        aria-label={`Retry the set-up of ${project.name}`}
        loading={send.isPending}
        onClick={() => send.mutate({ type: "project.resync", id: project.id })}
      >
        Retry
      </Button>
    </span>
  );
}
