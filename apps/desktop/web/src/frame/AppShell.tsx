import { AddAppDialog } from "../views/addApp/AddAppDialog";
import { useFailedJobToasts } from "../views/jobs/useFailedJobToasts";
import { CommandPalette } from "./CommandPalette";
import { PendingPanels } from "./PendingPanels";
import { useGlobalShortcuts } from "./shortcuts";
import { Sidebar } from "./Sidebar";
import { TopBar } from "./TopBar";
import { uiStore } from "../state/uiStore";
import { ViewOutlet } from "./ViewOutlet";

// The first stop of the keyboard: past the navigation and the top bar
// straight to the view.
function SkipLink() {
  return (
    <a
      className="skipLink"
      href="#main"
      onClick={(event) => {
        event.preventDefault();
        document.getElementById("main")?.focus();
      }}
    >
      Skip to content
    </a>
  );
}

export function AppShell() {
  useGlobalShortcuts();
  useFailedJobToasts();
  const paletteOpen = uiStore((ui) => ui.paletteOpen);
  return (
    <div className="shell">
      <SkipLink />
      <Sidebar />
      <TopBar />
      <main id="main" className="main" tabIndex={-1}>
        <ViewOutlet />
      </main>
      {paletteOpen ? <CommandPalette /> : null}
      <PendingPanels />
      <AddAppDialog />
    </div>
  );
}
