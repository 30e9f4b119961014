import { useQuery } from "@tanstack/react-query";
import { ChevronsUpDown, Plus } from "lucide-react";
import { useState } from "react";
import type { Folder, ProjectSummary } from "../api/types";
import { reads } from "../cache/reads";
import { kindLabels } from "../format/labels";
import { AppIcon } from "../ui/AppIcon";
import { Button } from "../ui/Button";
import { Popover } from "../ui/Popover";
import { Spinner } from "../ui/Spinner";
import { useCurrentProject } from "./currentProject";
import { uiStore } from "../state/uiStore";
import { countOf } from "../format/text";

type Group = { id: string; name: string; projects: ProjectSummary[] };

// Folders in snapshot order, then "Unfiled"; empty groups left out.
export function switcherGroups(projects: ProjectSummary[], folders: Folder[]): Group[] {
  const known = new Set(folders.map((f) => f.id));
  const groups = folders.map((f) => ({ id: f.id, name: f.name, projects: projects.filter((p) => p.folderId === f.id) }));
  groups.push({ id: "", name: "Unfiled", projects: projects.filter((p) => !p.folderId || !known.has(p.folderId)) });
  return groups.filter((g) => g.projects.length > 0);
}

export function AppSwitcher() {
  const { project, projects } = useCurrentProject();
  const folders = useQuery(reads.snapshot()).data?.folders ?? [];
  const [anchor, setAnchor] = useState<HTMLButtonElement | null>(null);
  const [open, setOpen] = useState(false);
  const close = () => setOpen(false);
  return (
    <>
      <button ref={setAnchor} type="button" className="picker" aria-haspopup="dialog" aria-expanded={open} onClick={() => setOpen(!open)}>
        {/* Named by what it shows, after what it does. */}
        <span className="visually-hidden">Switch app: </span>
        {project ? <AppIcon name={project.name} size={28} imageUrl={project.iconUrl} /> : null}
        <span className="pickerText">
          <span className="pickerName truncate blur-sensitive">{project ? project.name : "No apps yet"}</span>
          {project ? (
            <span className="pickerKind">
              {kindLabels[project.kind]} · {countOf(project.markets.length, "market")}
            </span>
          ) : null}
        </span>
        <ChevronsUpDown size={14} className="faint" aria-hidden="true" />
      </button>
      <Popover anchor={anchor} open={open} onClose={close} width={340} label="Apps">
        <div className="pickList">
          {switcherGroups(projects, folders).map((group) => (
            <div key={group.id} className="pickGroup" role="group" aria-label={group.name}>
              <div className="pickGroupName">{group.name}</div>
              {group.projects.map((p) => (
                <button
                  key={p.id}
                  type="button"
                  className="pickItem"
                  aria-current={p.id === project?.id ? "true" : undefined}
                  onClick={() => {
                    uiStore.getState().selectProject(p.id);
                    close();
                  }}
                >
                  <AppIcon name={p.name} size={24} imageUrl={p.iconUrl} />
                  <span className="appName truncate blur-sensitive">{p.name}</span>
                  <span className="pickMeta">{p.busy ? <Spinner /> : kindLabels[p.kind]}</span>
                </button>
              ))}
            </div>
          ))}
        </div>
        <div className="pickFoot">
          <Button
            variant="ghost"
            size="sm"
            icon={<Plus size={14} />}
            onClick={() => {
              close();
              uiStore.getState().setAddProject(true);
            }}
          >
            Add an app
          </Button>
        </div>
      </Popover>
    </>
  );
}
