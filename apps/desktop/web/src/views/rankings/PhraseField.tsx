import { RotateCcw } from "lucide-react";
import { useEffect, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { Cell } from "../../api/types";
import { Button } from "../../ui/Button";
import { TextInput } from "../../ui/Field";

// The search phrase in one market; an emptied field restores the default.
export function PhraseField({ keywordId, market, cell }: { keywordId: string; market: string; cell: Cell }) {
  const [text, setText] = useState(cell.phrase);
  const set = useDispatchAction();
  useEffect(() => setText(cell.phrase), [cell.phrase]);
  const commit = () => {
    const phrase = text.trim();
    if (phrase !== cell.phrase) set.mutate({ type: "term.set", keywordId, market, phrase });
  };
  return (
    <div className="phraseRow">
      <TextInput
        label="Search phrase in this market"
        value={text}
        className="input blur-sensitive"
        hint={cell.overridden ? "Custom phrase for this market" : "Clear it to use the localized default"}
        onChange={(event) => setText(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") event.currentTarget.blur();
        }}
      />
      {cell.overridden ? (
        <Button
          size="sm"
          variant="ghost"
          icon={<RotateCcw size={14} />}
          aria-label="Reset to default phrase"
          title="Reset to default phrase"
          onClick={() => set.mutate({ type: "term.set", keywordId, market, phrase: "" })}
        />
      ) : null}
    </div>
  );
}
