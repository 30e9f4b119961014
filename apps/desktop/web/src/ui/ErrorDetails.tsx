// The raw words of a failure, folded away: support asks for them, a person
// reading the page does not need them.
export function ErrorDetails({ detail }: { detail: string }) {
  return (
    <details className="errorDetails">
      <summary>Details</summary>
      <code>{detail}</code>
    </details>
  );
}
