import { AssistantPanel } from "../assistant/AssistantPanel";
import { FeedbackDialog } from "../views/feedback/FeedbackDialog";

// The assistant and feedback panels, each shown while its flag is set.
export function PendingPanels() {
  return (
    <>
      <AssistantPanel />
      <FeedbackDialog />
    </>
  );
}
