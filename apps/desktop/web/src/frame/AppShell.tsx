import { AddAppDialog } from "../views/addApp/AddAppDialog";
import { useFailedJobToasts } from "../views/jobs/useFailedJobToasts";
import { CommandPalette } from "./CommandPalette";
import { PendingPanels } from "./PendingPanels";
import { useGlobalShortcuts } from "./shortcuts";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import { uiStore } from "./uiStore";
import { ViewOutlet } from "./ViewOutlet";

export function AppShell() {
  useGlobalShortcuts();
  useFailedJobToasts();
  const paletteOpen = uiStore((ui) => ui.paletteOpen);
  return (
    <div className="shell">
      <Sidebar />
      <TopBar />
      <main id="main" className="main">
        <ViewOutlet />
      </main>
      {paletteOpen ? <CommandPalette /> : null}
      <PendingPanels />
      <AddAppDialog />
    </div>
  );
}
