import { errorDetail, friendlyMessage, normalizeError, type ApiError } from "../api/errors";
import { ErrorDetails } from "./ErrorDetails";

// A failure shown in place: the engine's reason, or the page's sentence for
// a technical one with the raw words folded. A view may word a failure for
// its place (`text`); the engine's words then stay under "Details".
export function ErrorNote({ failure, text, id }: { failure: unknown; text?: string; id?: string }) {
  const error = normalizeError(failure);
  const shown = text ?? friendlyMessage(error);
  const detail = errorDetail(error, shown);
  return (
    <div className="error" role="alert" id={id}>
      {shown}
      {detail ? <ErrorDetails detail={detail} /> : null}
    </div>
  );
}

// A form's note: the page's own words for what is missing, or the engine's
// refusal of what was sent.
export function FormError({ error, id }: { error: string | ApiError; id?: string }) {
  if (typeof error !== "string") return <ErrorNote failure={error} id={id} />;
  return (
    <p className="error" role="alert" id={id}>
      {error}
    </p>
  );
}
