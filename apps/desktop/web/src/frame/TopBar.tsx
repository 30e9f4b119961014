import { CircleHelp, Plus, Search } from "lucide-react";
import { Button } from "../ui/Button";
import { Kbd } from "../ui/atoms";
import { AppSwitcher } from "./AppSwitcher";
import { JobsIndicator } from "./JobsIndicator";
import { StoreSwitch } from "./StoreSwitch";
import { uiStore } from "../state/uiStore";
import { shortcutText } from "./views";

export function TopBar() {
  const ui = uiStore.getState();
  return (
    <header className="topbar">
      <AppSwitcher />
      <StoreSwitch />
      <span className="spacer" />
      <button type="button" className="paletteBtn" onClick={() => ui.setPalette(true)}>
        <Search size={14} aria-hidden="true" />
        <span className="visually-hidden">Open command palette: </span>
        <span className="paletteHint truncate">Jump, run or ask…</span>
        <Kbd>{shortcutText("K")}</Kbd>
      </button>
      <JobsIndicator />
      <Button variant="ghost" icon={<CircleHelp size={16} />} aria-label="Send feedback" title="Send feedback" onClick={() => ui.setFeedback(true)} />
      <Button icon={<Plus size={16} />} onClick={() => ui.setAddProject(true)}>
        Add app
      </Button>
    </header>
  );
}
