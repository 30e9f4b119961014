import { Plus } from "lucide-react";
import { storeNames } from "../format/labels";
import { AppIcon } from "../ui/AppIcon";
import { Spinner } from "../ui/Spinner";
import { useCurrentProject } from "./currentProject";
import { uiStore } from "../state/uiStore";
import { projectViews } from "./views";

export function AppsList() {
  const store = uiStore((ui) => ui.store);
  const { project, projects } = useCurrentProject();
  const title = `${storeNames[store]} apps`;
  const choose = (id: string) => {
    const ui = uiStore.getState();
    ui.selectProject(id);
    if (!projectViews.includes(ui.view)) ui.go("rankings");
  };
  return (
    <nav className="apps" aria-label={title}>
      <div className="appsHead">
        <span>{title}</span>
        <span className="num">{projects.length}</span>
      </div>
      {projects.length === 0 ? (
        <button type="button" className="appBtn" onClick={() => uiStore.getState().setAddProject(true)}>
          <Plus className="navIcon" size={16} aria-hidden="true" />
          <span className="appName truncate">Add your first app…</span>
        </button>
      ) : (
        projects.map((p) => (
          <button
            key={p.id}
            type="button"
            className="appBtn"
            aria-current={p.id === project?.id ? "page" : undefined}
            title={p.name}
            onClick={() => choose(p.id)}
          >
            <AppIcon name={p.name} size={18} imageUrl={p.iconUrl} />
            <span className="appName truncate blur-sensitive">{p.name}</span>
            {p.busy ? <Spinner /> : null}
          </button>
        ))
      )}
    </nav>
  );
}
