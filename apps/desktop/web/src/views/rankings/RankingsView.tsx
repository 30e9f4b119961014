import { useQuery } from "@tanstack/react-query";
import "./rankings.css";
import { Plus, TextSearch } from "lucide-react";
import { useState } from "react";
import type { ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { PageSection } from "../../frame/PageSection";
import { uiStore } from "../../state/uiStore";
import { useCurrentProject } from "../../frame/currentProject";
import { Button } from "../../ui/Button";
import { EmptyState } from "../../ui/EmptyState";
import { Spinner } from "../../ui/Spinner";
import { ProjectJobLine } from "../jobs/ProjectJobLine";
import { RankingsBody } from "./RankingsBody";
import { RankingsHead } from "./RankingsHead";

// Where the current app ranks for every phrase in every market.
export function RankingsView() {
  const { project, loading } = useCurrentProject();
  if (!project) {
    return (
      <PageSection label="Rankings">
        {loading ? (
          <Spinner label="Loading" />
        ) : (
          <EmptyState
            icon={<TextSearch size={28} />}
            heading="No apps in this store yet"
            text="Add your own app, a rival, or just a niche idea. Vantorium then checks where it ranks for each phrase in every market you pick."
            actions={
              <Button variant="primary" icon={<Plus size={16} />} onClick={() => uiStore.getState().setAddProject(true)}>
                Add an app
              </Button>
            }
          />
        )}
      </PageSection>
    );
  }
  return <ProjectRankings key={project.id} project={project} />;
}

function ProjectRankings({ project }: { project: ProjectSummary }) {
  const board = useQuery(reads.board(project.id));
  const [layout, setLayout] = useState<"grid" | "table">("grid");
  return (
    <PageSection label="Rankings">
      <RankingsHead project={project} board={board.data} />
      <ProjectJobLine projectId={project.id} />
      {board.data ? (
        <RankingsBody board={board.data} layout={layout} onLayout={setLayout} />
      ) : board.isError ? (
        <p className="error" role="alert">
          Rankings couldn't be loaded. Try running a check again.
        </p>
      ) : (
        <Spinner label="Loading rankings" />
      )}
    </PageSection>
  );
}
