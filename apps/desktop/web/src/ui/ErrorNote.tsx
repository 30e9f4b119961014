import { errorDetail, friendlyMessage, normalizeError } from "../api/errors";
import { ErrorDetails } from "./ErrorDetails";

// A failure shown in place: the sentence for its code, the raw words folded.
export function ErrorNote({ failure }: { failure: unknown }) {
  const error = normalizeError(failure);
  const detail = errorDetail(error);
  return (
    <div className="error" role="alert">
      {friendlyMessage(error)}
      {detail ? <ErrorDetails detail={detail} /> : null}
    </div>
  );
}
