import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Plus, Save, Sparkles, X } from "lucide-react";
import { useId, useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { friendlyMessage, normalizeError } from "../../api/errors";
import type { CreativeDraft, CreativeEvent, ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { queryKeys } from "../../cache/queryKeys";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { CharCounter } from "../../ui/CharCounter";
import { TextArea, TextInput } from "../../ui/Field";
import { toast } from "../../ui/toast";
import { findJob } from "../jobs/findJob";
import { captionsToWrite, coveredPhrases, creativeLabels, creativeProblems, savedDraft, textsOf, type CreativeTexts } from "./creative";

// The screenshot captions and the in-app event (App Store) or promotional
// content (Google Play) of the project's creative draft. Edits stay on the
// page until they are saved; either action's success shows the engine's
// draft again.
export function CreativeCard({ project, phrases }: { project: ProjectSummary; phrases: readonly string[] }) {
  const labels = creativeLabels[project.store];
  const creative = useQuery(reads.creative(project.id));
  const headingId = useId();
  if (creative.isError) {
    return (
      <section className="panel copyCard" aria-labelledby={headingId}>
        <div className="copyCardHead">
          <h3 id={headingId}>{labels.card}</h3>
        </div>
        <p role="status" className="muted">
          {friendlyMessage(normalizeError(creative.error))}
        </p>
      </section>
    );
  }
  if (!creative.data) return null;
  return <CreativeEditor project={project} draft={creative.data} phrases={phrases} />;
}

// The event's texts in the order shown, with their labels and limits.
const eventFields = [
  { key: "name", label: "name", limit: "eventName" },
  { key: "shortDescription", label: "short", limit: "eventShort" },
  { key: "longDescription", label: "long", limit: "eventLong" },
] as const;

function CreativeEditor({ project, draft, phrases }: { project: ProjectSummary; draft: CreativeDraft; phrases: readonly string[] }) {
  const labels = creativeLabels[project.store];
  const limits = draft.limits;
  const client = useQueryClient();
  const [edits, setEdits] = useState<CreativeTexts | null>(null);
  const [asked, setAsked] = useState(false);
  const generate = useDispatchAction();
  const save = useDispatchAction();
  const jobs = useQuery(reads.snapshot()).data?.jobs;
  const writing = generate.isPending || (asked && findJob(jobs, project.id, { kinds: ["optimizer"] }) !== null);
  const texts = edits ?? textsOf(draft);
  const problems = creativeProblems(texts, limits);
  const covered = coveredPhrases(texts, phrases);
  const headingId = useId();

  const edit = (change: Partial<CreativeTexts>) => setEdits({ ...texts, ...change });
  const setCaption = (at: number, text: string) => edit({ captions: texts.captions.map((c, i) => (i === at ? text : c)) });
  const setEvent = (key: keyof CreativeEvent, text: string) => edit({ event: { ...texts.event, [key]: text } });

  const writeWithAi = () => {
    setAsked(true);
    generate.mutate(
      { type: "creative.generate", projectId: project.id, captions: captionsToWrite(texts), event: true },
      {
        onSuccess: () => {
          setEdits(null);
          toast.success("Writing captions and event copy\u2026");
        },
      },
    );
  };
  const saveTexts = () => {
    const sent = texts;
    save.mutate(
      { type: "creative.save", projectId: project.id, captions: sent.captions, event: sent.event },
      {
        onSuccess: () => {
          // The engine keeps what it was sent, trimmed; its change event
          // reads the draft again for the time of the save.
          client.setQueryData<CreativeDraft>(queryKeys.creative(project.id), (known) => (known ? savedDraft(known, sent) : known));
          setEdits(null);
          toast.success("Captions and event copy saved");
        },
      },
    );
  };

  return (
    <section className="panel copyCard creativeCard" aria-labelledby={headingId}>
      <div className="copyCardHead">
        <h3 id={headingId}>{labels.card}</h3>
        <span className="spacer" />
        <Button size="sm" icon={<Sparkles size={14} />} loading={writing} onClick={writeWithAi}>
          Write with AI
        </Button>
        <Button
          size="sm"
          variant="primary"
          icon={<Save size={14} />}
          loading={save.isPending}
          disabled={edits === null || problems.length > 0}
          onClick={saveTexts}
        >
          Save captions
        </Button>
      </div>
      <p className="muted">{labels.hint}</p>
      {draft.rationale && edits === null ? <p className="muted">AI: {draft.rationale}</p> : null}
      <ol className="stackList" aria-label="Screenshot captions">
        {texts.captions.map((caption, i) => (
          <li key={i} className="captionRow">
            <TextInput
              label={`Screenshot ${i + 1} caption`}
              className="input blur-sensitive"
              value={caption}
              aside={<CharCounter text={caption} limit={limits.caption} />}
              onChange={(e) => setCaption(i, e.target.value)}
            />
            <Button
              variant="ghost"
              size="sm"
              icon={<X size={14} />}
              aria-label={`Remove screenshot ${i + 1} caption`}
              onClick={() => edit({ captions: texts.captions.filter((_, k) => k !== i) })}
            />
          </li>
        ))}
      </ol>
      <div>
        <Button size="sm" icon={<Plus size={14} />} disabled={texts.captions.length >= limits.captions} onClick={() => edit({ captions: [...texts.captions, ""] })}>
          Add caption
        </Button>
      </div>
      <fieldset className="eventGroup">
        <legend className="label">{labels.group}</legend>
        {eventFields.map(({ key, label, limit }) => {
          const field = {
            label: labels[label],
            className: "input blur-sensitive",
            value: texts.event[key],
            aside: <CharCounter text={texts.event[key]} limit={limits[limit]} />,
          };
          return key === "longDescription" ? (
            <TextArea key={key} {...field} rows={3} onChange={(e) => setEvent(key, e.target.value)} />
          ) : (
            <TextInput key={key} {...field} onChange={(e) => setEvent(key, e.target.value)} />
          );
        })}
      </fieldset>
      {phrases.length > 0 ? (
        <ul className="chips" aria-label="Phrase coverage in captions and event">
          {phrases.map((phrase) => (
            <li key={phrase}>
              {covered.has(phrase) ? (
                <Tag color="var(--good)" title="Used">
                  {`\u2713 ${phrase}`}
                </Tag>
              ) : (
                <Tag title="Not used yet">{phrase}</Tag>
              )}
            </li>
          ))}
        </ul>
      ) : null}
      {problems.length > 0 ? (
        <ul className="listingWarnings creativeProblems" aria-label="Problems">
          {problems.map((p) => (
            <li key={p}>{p}</li>
          ))}
        </ul>
      ) : null}
    </section>
  );
}
