import { Flame, Play } from "lucide-react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Board, ProjectSummary } from "../../api/types";
import { timeAgo } from "../../format/time";
import { Button } from "../../ui/Button";
import { PageHead } from "../../frame/PageSection";
import { ExportMenu } from "../exports/ExportMenu";
import { rowCount } from "./sections";
import { SubsetChooser } from "./SubsetChooser";
import { countOf } from "../../format/text";

const EXPORTS = [
  { what: "board", caption: "Rankings", noun: "rankings" },
  { what: "history", caption: "Rank history", noun: "rank history" },
] as const;

function subtitle(board: Board | undefined, project: ProjectSummary): string {
  if (!board) return "Where you rank for every phrase, in every market";
  const n = rowCount(board) - (board.sections.find((s) => s.id === "hidden")?.rows.length ?? 0);
  return `${countOf(n, "keyword")} in ${countOf(board.markets.length, "market")}, checked ${timeAgo(board.checkedAt ?? project.checkedAt)}`;
}

export function RankingsHead({ project, board }: { project: ProjectSummary; board: Board | undefined }) {
  const run = useDispatchAction();
  const fetch = useDispatchAction();
  return (
    <PageHead
      title="Rankings"
      subtitle={subtitle(board, project)}
      actions={
        <>
          <ExportMenu projectId={project.id} items={EXPORTS} />
          <Button icon={<Flame size={15} />} loading={fetch.isPending} onClick={() => fetch.mutate({ type: "popularity.fetch", projectId: project.id })}>
            Fetch popularity
          </Button>
          <span className="split">
            <Button
              variant="primary"
              icon={<Play size={15} />}
              loading={project.busy || run.isPending}
              className="splitStart"
              onClick={() => run.mutate({ type: "check.run", projectId: project.id, force: true })}
            >
              Run check
            </Button>
            {board ? <SubsetChooser key={project.id} board={board} busy={project.busy} /> : null}
          </span>
        </>
      }
    />
  );
}
