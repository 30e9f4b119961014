import { useDispatchAction } from "../../api/dispatchAction";
import { Button } from "../../ui/Button";
import { Dialog } from "../../ui/Dialog";
import type { TableRow } from "./keywordTable";

export function RemoveKeywordDialog({ row, onClose }: { row: TableRow; onClose: () => void }) {
  const send = useDispatchAction();
  return (
    <Dialog
      open
      onClose={onClose}
      title={`Remove “${row.label}”?`}
      description="Its rank history goes too. Hide it instead if you might want it back."
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button
            variant="danger"
            onClick={() => {
              send.mutate({ type: "keyword.remove", id: row.keywordId });
              onClose();
            }}
          >
            Remove keyword
          </Button>
        </>
      }
    />
  );
}
