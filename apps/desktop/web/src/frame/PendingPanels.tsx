import { AssistantPanel } from "../assistant/AssistantPanel";
import { Dialog } from "../ui/Dialog";
import { uiStore } from "./uiStore";

const SOON = "Not available in this version yet.";

// The assistant and feedback panels, each shown while its flag is set;
// the feedback form lands with the view that owns it.
export function PendingPanels() {
  const ui = uiStore();
  return (
    <>
      <AssistantPanel />
      <Dialog open={ui.feedbackOpen} onClose={() => ui.setFeedback(false)} title="Send feedback">
        <p className="muted">{SOON}</p>
      </Dialog>
    </>
  );
}
