import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { Button } from "../../ui/Button";
import { Dialog } from "../../ui/Dialog";
import { TextArea } from "../../ui/Field";
import { Segmented } from "../../ui/Segmented";
import { toast } from "../../ui/toast";

const MAX_DIRECTION = 500;

export const suggestHint = (from: "listing" | "brief", direction: string) =>
  `from ${from}${direction.trim() ? `: ${direction.trim()}` : ""}`;

// Asks the AI for new phrases; they arrive later in Ideas.
export function SuggestDialog({ projectId, hasBrief, onClose }: { projectId: string; hasBrief: boolean; onClose: () => void }) {
  const send = useDispatchAction();
  const [from, setFrom] = useState<"listing" | "brief">("listing");
  const [count, setCount] = useState<"5" | "10" | "20">("10");
  const [direction, setDirection] = useState("");
  const submit = () =>
    send.mutate(
      { type: "keywords.suggest", projectId, count: Number(count), hint: suggestHint(from, direction) },
      {
        onSuccess: () => {
          toast.success(`Looking for ${count} new keywords`);
          onClose();
        },
      },
    );
  return (
    <Dialog
      open
      onClose={onClose}
      title="Suggest keywords"
      description="The AI proposes phrases, then Vantorium measures them in every tracked market. New ones land in Ideas."
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button variant="primary" loading={send.isPending} onClick={submit}>
            Suggest {count} keywords
          </Button>
        </>
      }
    >
      <div className="formStack">
        <Segmented
          label="Start from"
          options={[
            { value: "listing", label: "From my listing" },
            { value: "brief", label: "From the app brief" },
          ]}
          value={from}
          onChange={setFrom}
        />
        {from === "brief" && !hasBrief ? (
          <p className="faint">This app has no brief yet. Describe the niche below, or add a brief in the app's details.</p>
        ) : null}
        <Segmented
          label="How many"
          options={[
            { value: "5", label: "5" },
            { value: "10", label: "10" },
            { value: "20", label: "20" },
          ]}
          value={count}
          onChange={setCount}
        />
        <TextArea
          label="Direction (optional)"
          rows={3}
          maxLength={MAX_DIRECTION}
          placeholder="e.g. phrases parents search at bedtime, avoid medical terms"
          value={direction}
          onChange={(e) => setDirection(e.target.value)}
        />
      </div>
    </Dialog>
  );
}
