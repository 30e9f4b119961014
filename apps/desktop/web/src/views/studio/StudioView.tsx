import { useQuery } from "@tanstack/react-query";
import { Braces, FileSpreadsheet, Lock, PenLine, Plus, RotateCcw, Send } from "lucide-react";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { toastFailure } from "../../api/errorToast";
import type { ExportFormat, OptimizerState, ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { timeAgo } from "../../format/time";
import { useCurrentProject } from "../../frame/currentProject";
import { PageHead, PageSection } from "../../frame/PageSection";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { Dialog } from "../../ui/Dialog";
import { EmptyState } from "../../ui/EmptyState";
import { ErrorNote } from "../../ui/ErrorNote";
import { Spinner } from "../../ui/Spinner";
import { Tabs } from "../../ui/Tabs";
import { exportFile } from "../exports/exportFile";
import { CopyStep } from "./CopyStep";
import { ListingStep } from "./ListingStep";
import { PublishDialog } from "./PublishDialog";
import "./studio.css";

export const STUDIO_NAME = "Listing studio";

type StudioTab = "listing" | "copy";
const TABS = [
  { value: "listing", label: "Listing" },
  { value: "copy", label: "Copy" },
] as const;

const fieldsText = { apple: "name, subtitle, keyword field and promotional text", google: "title, short and full description" };

function subtitleOf(project: ProjectSummary, state: OptimizerState | undefined) {
  let text = `Draft, compare and localize the ${fieldsText[project.store]} for ${project.name}.`;
  if (state?.lastPublishedAt) {
    text += ` Last published ${timeAgo(state.lastPublishedAt)}${state.lastPublishedVersion ? ` as version ${state.lastPublishedVersion}` : ""}.`;
  }
  return (
    <>
      <span className="blur-sensitive">{text}</span>
      <span className="studioLocal faint">
        <Lock size={12} aria-hidden="true" /> Drafts stay on this computer until you publish.
      </span>
    </>
  );
}

// Drafts, compares, localises and publishes the selected app's listing.
export default function StudioView() {
  const { project, loading } = useCurrentProject();
  if (loading) {
    return (
      <PageSection label={STUDIO_NAME}>
        <Spinner label="Loading" />
      </PageSection>
    );
  }
  if (!project) {
    return (
      <PageSection label={STUDIO_NAME}>
        <PageHead title={STUDIO_NAME} />
        <EmptyState
          icon={<PenLine size={28} />}
          heading="Add an app to write its listing"
          text={`${STUDIO_NAME} drafts store listings from the phrases you track.`}
          actions={
            <Button variant="primary" icon={<Plus size={16} />} onClick={() => uiStore.getState().setAddProject(true)}>
              Add an app
            </Button>
          }
        />
      </PageSection>
    );
  }
  return <Studio key={project.id} project={project} />;
}

function Studio({ project }: { project: ProjectSummary }) {
  const optimizer = useQuery(reads.optimizer(project.id));
  const [tab, setTab] = useState<StudioTab>("listing");
  const [dialog, setDialog] = useState<"publish" | "clear" | null>(null);
  const state = optimizer.data;
  return (
    <PageSection label={STUDIO_NAME}>
      <PageHead
        title={STUDIO_NAME}
        subtitle={subtitleOf(project, state)}
        actions={state ? <HeadActions project={project} state={state} onDialog={setDialog} /> : undefined}
      />
      {optimizer.isPending ? (
        <Spinner label="Loading" />
      ) : optimizer.isError ? (
        <div className="studioError">
          <ErrorNote failure={optimizer.error} />
          <Button size="sm" onClick={() => void optimizer.refetch()}>
            Try again
          </Button>
        </div>
      ) : (
        <>
          <Tabs label="Studio step" tabs={TABS} value={tab} onChange={setTab} />
          {tab === "listing" ? <ListingStep project={project} state={optimizer.data} /> : <CopyStep project={project} state={optimizer.data} />}
        </>
      )}
      {dialog === "publish" && state ? <PublishDialog project={project} state={state} onClose={() => setDialog(null)} /> : null}
      {dialog === "clear" ? <StartOverDialog projectId={project.id} onClose={() => setDialog(null)} /> : null}
    </PageSection>
  );
}

function HeadActions({ project, state, onDialog }: { project: ProjectSummary; state: OptimizerState; onDialog: (d: "publish" | "clear") => void }) {
  const [exporting, setExporting] = useState<ExportFormat | null>(null);
  const noOptions = state.options.length === 0;
  const run = (format: ExportFormat) => {
    setExporting(format);
    exportFile({ projectId: project.id, what: "optimizer", format })
      .catch(toastFailure)
      .finally(() => setExporting(null));
  };
  return (
    <>
      <Button size="sm" icon={<Braces size={14} />} aria-label="Export listing as JSON" disabled={noOptions} loading={exporting === "json"} onClick={() => run("json")}>
        JSON
      </Button>
      <Button size="sm" icon={<FileSpreadsheet size={14} />} aria-label="Export listing as CSV" disabled={noOptions} loading={exporting === "csv"} onClick={() => run("csv")}>
        CSV
      </Button>
      <Button variant="ghost" icon={<RotateCcw size={16} />} disabled={state.step === "idle"} onClick={() => onDialog("clear")}>
        Start over
      </Button>
      <Button
        variant="primary"
        icon={<Send size={16} />}
        disabled={!state.chosenOptionId || project.kind !== "mine"}
        onClick={() => onDialog("publish")}
      >
        Publish
      </Button>
    </>
  );
}

function StartOverDialog({ projectId, onClose }: { projectId: string; onClose: () => void }) {
  const clear = useDispatchAction();
  return (
    <Dialog
      open
      onClose={onClose}
      title="Start over?"
      description="This removes every option and localized locale for this app. Your live listing isn't touched."
      footer={
        <>
          <Button onClick={onClose}>Keep working</Button>
          <Button variant="danger" loading={clear.isPending} onClick={() => clear.mutate({ type: "optimizer.clear", projectId }, { onSuccess: onClose })}>
            Remove options
          </Button>
        </>
      }
    />
  );
}
