import { Sparkles } from "lucide-react";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { KeywordSection } from "../../api/types";
import { normaliseLabel } from "../../format/text";
import { Button } from "../../ui/Button";
import { Segmented } from "../../ui/Segmented";
import { SuggestDialog } from "./SuggestDialog";
import { countOf } from "../../format/text";

const MAX_LABEL = 100;

type Props = { projectId: string; markets: number; labels: ReadonlySet<string>; busy: boolean; hasBrief: boolean };

// Adds one keyword, translated per market or the same everywhere.
export function AddBar({ projectId, markets, labels, busy, hasBrief }: Props) {
  const add = useDispatchAction();
  const [text, setText] = useState("");
  const [where, setWhere] = useState<"local" | "same">("local");
  const [section, setSection] = useState<KeywordSection>("idea");
  const [suggesting, setSuggesting] = useState(false);
  // Set in the submit itself: the mutation's own pending state reaches the
  // button a task later, after a busy page may already have painted.
  const [sending, setSending] = useState(false);
  const label = normaliseLabel(text);
  const duplicate = labels.has(label);
  return (
    <form
      className="addBar"
      onSubmit={(event) => {
        event.preventDefault();
        if (!label || duplicate || sending) return;
        setSending(true);
        add.mutate(
          { type: "keyword.add", projectId, label, localize: where === "local", section },
          { onSuccess: () => setText(""), onSettled: () => setSending(false) },
        );
      }}
    >
      <input
        className="input addInput"
        aria-label="New keyword"
        placeholder="e.g. rain sounds for sleep"
        maxLength={MAX_LABEL}
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      <Segmented
        label="Markets"
        options={[
          { value: "local", label: `Translate for ${countOf(markets, "market")}` },
          { value: "same", label: "Same phrase everywhere" },
        ]}
        value={where}
        onChange={setWhere}
      />
      <Segmented
        label="Add to"
        options={[
          { value: "listing", label: "Listing" },
          { value: "idea", label: "Ideas" },
        ]}
        value={section}
        onChange={setSection}
      />
      <Button type="submit" variant="primary" disabled={!label || duplicate} loading={sending}>
        Add keyword
      </Button>
      <Button icon={<Sparkles size={15} />} loading={busy} onClick={() => setSuggesting(true)}>
        Suggest keywords
      </Button>
      {duplicate ? (
        <p className="addNote faint" role="status">
          “{label}” is already tracked. Edit its phrase per market instead of adding it twice.
        </p>
      ) : null}
      {suggesting ? <SuggestDialog projectId={projectId} hasBrief={hasBrief} onClose={() => setSuggesting(false)} /> : null}
    </form>
  );
}
