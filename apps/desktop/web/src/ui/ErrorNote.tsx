import { errorDetail, friendlyMessage, normalizeError } from "../api/errors";
import { ErrorDetails } from "./ErrorDetails";

// A failure shown in place: the sentence for its code, or the one the view
// words for its place, with the raw words folded.
export function ErrorNote({ failure, text }: { failure: unknown; text?: string }) {
  const error = normalizeError(failure);
  const shown = text ?? friendlyMessage(error);
  const detail = errorDetail(error, shown);
  return (
    <div className="error" role="alert">
      {shown}
      {detail ? <ErrorDetails detail={detail} /> : null}
    </div>
  );
}
