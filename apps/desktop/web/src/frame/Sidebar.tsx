import { useQuery } from "@tanstack/react-query";
import { Sparkles } from "lucide-react";
import { reads } from "../cache/reads";
import { Logo } from "../ui/Logo";
import { AppsList } from "./AppsList";
import { activeJobs } from "./badges";
import { NavButton } from "./NavButton";
import { UpdateButton } from "./UpdateButton";
import { uiStore } from "../state/uiStore";
import { mainViews, viewInfo } from "./views";

export function Sidebar() {
  const view = uiStore((ui) => ui.view);
  const go = uiStore((ui) => ui.go);
  const snapshot = useQuery(reads.snapshot());
  const alerts = useQuery(reads.alerts());
  const unread = (alerts.data ?? []).filter((a) => !a.read).length;
  const running = activeJobs(snapshot.data?.jobs).length;
  const nav = (id: "alerts" | "jobs" | "settings", badge = 0) => {
    const info = viewInfo(id);
    return <NavButton icon={info.icon} label={info.label} shortcut={info.key} badge={badge} current={view === id} onClick={() => go(id)} />;
  };
  return (
    <aside className="sidebar">
      <div className="brand">
        <Logo size={20} withName />
      </div>
      <nav className="nav" aria-label="Main">
        <div className="navGroup">
          {mainViews.slice(0, 5).map((v) => (
            <NavButton key={v.view} icon={v.icon} label={v.label} shortcut={v.key} current={view === v.view} onClick={() => go(v.view)} />
          ))}
        </div>
      </nav>
      <AppsList />
      <div className="nav navFoot">
        <div className="navGroup">
          <NavButton icon={Sparkles} label="Assistant" shortcut="J" onClick={() => uiStore.getState().setAssistant(true)} />
          {nav("alerts", unread)}
          {nav("jobs", running)}
          {nav("settings")}
          <UpdateButton />
        </div>
      </div>
    </aside>
  );
}
