// The raw words of a failure, folded away: support asks for them, a person
// reading the page does not need them. `onToggle` hears it open and close.
export function ErrorDetails({ detail, onToggle }: { detail: string; onToggle?: (open: boolean) => void }) {
  return (
    <details className="errorDetails" onToggle={onToggle ? (event) => onToggle(event.currentTarget.open) : undefined}>
      <summary>Details</summary>
      <code>{detail}</code>
    </details>
  );
}
