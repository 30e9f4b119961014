import { FeedbackDialog } from "../views/feedback/FeedbackDialog";
import { Drawer } from "../ui/Drawer";
import { Button } from "../ui/Button";
import { EmptyState } from "../ui/EmptyState";
import { X } from "lucide-react";
import { uiStore } from "./uiStore";

const SOON = "Not available in this version yet.";

// The assistant and feedback panels, each shown while its flag is set;
// the assistant's content lands with the view that owns it.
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
      <FeedbackDialog />
    </>
  );
}
