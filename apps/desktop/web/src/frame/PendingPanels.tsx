import { Dialog } from "../ui/Dialog";
import { Drawer } from "../ui/Drawer";
import { Button } from "../ui/Button";
import { EmptyState } from "../ui/EmptyState";
import { X } from "lucide-react";
import { uiStore } from "./uiStore";

const SOON = "Not available in this version yet.";

// The assistant and feedback panels, each shown while its flag is
// set; their content lands with the views that own them.
export function PendingPanels() {
  const ui = uiStore();
  return (
    <>
      <Drawer open={ui.assistantOpen} onClose={() => ui.setAssistant(false)} label="Assistant">
        <div className="drawerHead">
          <h2>Assistant</h2>
          <Button variant="ghost" size="sm" icon={<X size={16} />} aria-label="Close" onClick={() => ui.setAssistant(false)} />
        </div>
        <div className="drawerBody">
          <EmptyState heading="Ask about your keywords and listing" text={SOON} />
        </div>
      </Drawer>
      <Dialog open={ui.feedbackOpen} onClose={() => ui.setFeedback(false)} title="Send feedback">
        <p className="muted">{SOON}</p>
      </Dialog>
    </>
  );
}
