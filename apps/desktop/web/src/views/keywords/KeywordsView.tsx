import { useQuery } from "@tanstack/react-query";
import "./keywords.css";
import { Plus, Upload } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import type { ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { useCurrentProject } from "../../frame/currentProject";
import { PageHead, PageSection } from "../../frame/PageSection";
import { uiStore } from "../../state/uiStore";
import { Button } from "../../ui/Button";
import { EmptyState } from "../../ui/EmptyState";
import { Spinner } from "../../ui/Spinner";
import { Tabs } from "../../ui/Tabs";
import { ExportMenu } from "../exports/ExportMenu";
import { ProjectJobLine } from "../jobs/ProjectJobLine";
import { useMissingPopularityText } from "../shared/popularityGap";
import { VerdictSelect } from "../shared/VerdictSelect";
import type { VerdictFilter } from "../shared/verdicts";
import { AddBar } from "./AddBar";
import { ImportKeywordsDialog } from "./ImportKeywordsDialog";
import { KeywordTable } from "./KeywordTable";
import { duplicatePhrases, filterRows, sectionCounts, sortRows, tableRows, type SectionTab, type Sort, type TableRow } from "./keywordTable";
import { RemoveKeywordDialog } from "./RemoveKeywordDialog";

const EXPORTS = [{ what: "board", caption: "Keywords", noun: "keywords" }] as const;

export function KeywordsView() {
  const { project, loading } = useCurrentProject();
  if (!project) {
    return (
      <PageSection label="Keywords">
        {loading ? (
          <Spinner label="Loading" />
        ) : (
          <EmptyState
            heading="No apps in this store yet"
            text="Add an app first, then track the phrases people search for."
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
  return <ProjectKeywords key={project.id} project={project} />;
}

function ProjectKeywords({ project }: { project: ProjectSummary }) {
  const board = useQuery(reads.board(project.id));
  const [tab, setTab] = useState<SectionTab>("all");
  const [filter, setFilter] = useState("");
  const [verdict, setVerdict] = useState<VerdictFilter>("any");
  const [sort, setSort] = useState<Sort>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [removing, setRemoving] = useState<TableRow | null>(null);
  const [importing, setImporting] = useState(false);

  const all = useMemo(() => (board.data ? tableRows(board.data) : []), [board.data]);
  const counts = useMemo(() => sectionCounts(all), [all]);
  const shown = useMemo(() => sortRows(filterRows(all, tab, verdict, filter), sort), [all, tab, verdict, filter, sort]);
  const duplicates = useMemo(() => duplicatePhrases(all), [all]);
  const labels = useMemo(() => new Set(all.map((r) => r.label)), [all]);
  const noPopularity = useMissingPopularityText(project.store);
  const toggle = useCallback(
    (id: string) =>
      setExpanded((open) => {
        const next = new Set(open);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );

  return (
    <PageSection label="Keywords">
      <PageHead
        title="Keywords"
        subtitle="Every phrase you track, with estimated demand and real popularity side by side"
        actions={
          <>
            <Button icon={<Upload size={15} />} onClick={() => setImporting(true)}>
              Import keywords
            </Button>
            <ExportMenu projectId={project.id} items={EXPORTS} />
          </>
        }
      />
      <AddBar projectId={project.id} markets={project.markets.length} labels={labels} busy={project.busy} hasBrief={Boolean(project.brief?.trim())} />
      <ProjectJobLine projectId={project.id} />
      <div className="toolbar">
        <Tabs
          label="Sections"
          tabs={[
            { value: "all", label: `All (${counts.all})` },
            { value: "listing", label: `Listing (${counts.listing})` },
            { value: "idea", label: `Ideas (${counts.idea})` },
            { value: "hidden", label: `Hidden (${counts.hidden})` },
          ]}
          value={tab}
          onChange={setTab}
        />
        <span className="spacer" />
        <input className="input compact" aria-label="Filter phrases" placeholder="Filter phrases" value={filter} onChange={(e) => setFilter(e.target.value)} />
        <VerdictSelect value={verdict} onChange={setVerdict} />
      </div>
      {board.isError ? (
        <p className="error" role="alert">
          Keywords couldn't be loaded. Try again in a moment.
        </p>
      ) : !board.data ? (
        <Spinner label="Loading keywords" />
      ) : all.length === 0 ? (
        <p className="faint">No keywords yet. Add a phrase above or let Vantorium suggest some.</p>
      ) : shown.length === 0 ? (
        <p className="faint">Nothing matches these filters.</p>
      ) : (
        <KeywordTable
          rows={shown}
          markets={board.data.markets}
          sort={sort}
          onSort={setSort}
          expanded={expanded}
          duplicates={duplicates}
          noPopularity={noPopularity}
          onExpand={toggle}
          onRemove={setRemoving}
        />
      )}
      {removing ? <RemoveKeywordDialog row={removing} onClose={() => setRemoving(null)} /> : null}
      {importing ? <ImportKeywordsDialog project={project} onClose={() => setImporting(false)} /> : null}
    </PageSection>
  );
}
