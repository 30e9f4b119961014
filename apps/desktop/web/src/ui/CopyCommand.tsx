import { Check } from "lucide-react";
import { useState } from "react";
import { Button } from "./Button";

export function CopyCommand({ command }: { command: string }) {
  const [state, setState] = useState<"idle" | "copied" | "refused">("idle");
  // Some web views offer no clipboard at all; that counts as a refusal.
  const copy = () =>
    Promise.resolve()
      .then(() => navigator.clipboard.writeText(command))
      .then(
        () => setState("copied"),
        () => setState("refused"),
      );
  return (
    <div className="copyCommand">
      <code tabIndex={0} aria-label={`Command: ${command}`}>
        {command}
      </code>
      <Button
        variant="ghost"
        size="sm"
        aria-label={`Copy command: ${command}`}
        icon={state === "copied" ? <Check size={14} /> : undefined}
        onClick={copy}
      >
        {state === "copied" ? "Copied" : state === "refused" ? "Select and copy" : "Copy"}
      </Button>
    </div>
  );
}
