import { toast } from "../ui/toast";
import { errorActionButton } from "./errorActionButton";
import { errorDetail, friendlyMessage, normalizeError } from "./errors";

// Any failure as an error toast: the sentence for its code, the button to its
// fix and the raw words behind "Details".
export function toastFailure(failure: unknown): void {
  const error = normalizeError(failure);
  toast.error(friendlyMessage(error), errorActionButton(error) ?? undefined, errorDetail(error) ?? undefined);
}
