import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import type { ProjectSummary, Schedule } from "../../api/types";
import { reads } from "../../cache/reads";
import { Button } from "../../ui/Button";
import { CharCounter } from "../../ui/CharCounter";
import { Dialog } from "../../ui/Dialog";
import { SelectField, TextArea, TextInput } from "../../ui/Field";
import { toast } from "../../ui/toast";
import { MarketPicker } from "../markets/MarketPicker";
import { editErrors, MAX_BRIEF, sameSet, SCHEDULES } from "./editProject";
import { TrackedMarkets } from "./TrackedMarkets";

// Name, brief, schedule and tracked markets of one project.
export function EditProjectDialog({ project, onClose }: { project: ProjectSummary; onClose: () => void }) {
  const settings = useQuery(reads.snapshot()).data?.settings;
  const send = useDispatchAction();
  const [name, setName] = useState(project.name);
  const [brief, setBrief] = useState(project.brief ?? "");
  const [schedule, setSchedule] = useState<Schedule>(project.autoCheck);
  const [picked, setPicked] = useState<string[]>(project.markets);
  const [saving, setSaving] = useState(false);
  const errors = editErrors(name, brief, picked);
  const blocked = Boolean(errors.name || errors.brief || errors.markets);
  const defaults = settings?.defaultMarkets[project.store] ?? [];
  const isDefault = sameSet(picked, defaults);

  const save = async () => {
    if (blocked) return;
    setSaving(true);
    try {
      await send.mutateAsync({ type: "project.update", id: project.id, name: name.trim(), brief, autoCheck: schedule });
      if (!sameSet(picked, project.markets)) await send.mutateAsync({ type: "project.markets", id: project.id, markets: picked });
      toast.success("Saved");
      onClose();
    } catch {
      // The dispatcher's toast said why; the inputs stay.
    } finally {
      setSaving(false);
    }
  };
  const makeDefault = () =>
    send.mutate(
      { type: "settings.save", settings: { defaultMarkets: { ...(settings?.defaultMarkets ?? { apple: [], google: [] }), [project.store]: picked } } },
      { onSuccess: () => toast.success("New apps will start with these markets") },
    );

  return (
    <Dialog
      open
      wide
      onClose={onClose}
      title={`Edit ${project.name}`}
      description="The brief is shared with the AI for keyword ideas and listing drafts."
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button variant="primary" disabled={blocked} loading={saving} onClick={() => void save()}>
            Save changes
          </Button>
        </>
      }
    >
      <div className="formStack">
        <TextInput label="Name" value={name} error={errors.name} onChange={(e) => setName(e.target.value)} />
        <TextArea
          label="Product brief"
          rows={5}
          value={brief}
          hint="Who it's for, what it does, what makes it different."
          error={errors.brief}
          aside={<CharCounter text={brief} limit={MAX_BRIEF} />}
          onChange={(e) => setBrief(e.target.value)}
        />
        <SelectField label="Automatic rank checks" value={schedule} onChange={(e) => setSchedule(e.target.value as Schedule)}>
          {SCHEDULES.map((s) => (
            <option key={s.value} value={s.value}>
              {s.label}
            </option>
          ))}
        </SelectField>
        <section className="tracked">
          <div className="folderHead">
            <h3>Tracked markets</h3>
            <span className="faint">{picked.length} markets</span>
            <span className="spacer" />
            <Button size="sm" disabled={defaults.length === 0 || isDefault} onClick={() => setPicked([...defaults])}>
              Use default markets
            </Button>
            <Button size="sm" disabled={isDefault || picked.length === 0} onClick={makeDefault}>
              Make these the defaults
            </Button>
            {project.appId ? (
              <Button
                size="sm"
                onClick={() => send.mutate({ type: "project.resync", id: project.id }, { onSuccess: () => toast.success("Refreshing the listing from the store") })}
              >
                Refresh listing from store
              </Button>
            ) : null}
          </div>
          <TrackedMarkets project={project} picked={picked} />
        </section>
        <MarketPicker store={project.store} selected={picked} onChange={setPicked} label="Add or remove markets" />
        {errors.markets ? (
          <p className="error" role="alert">
            {errors.markets}
          </p>
        ) : null}
      </div>
    </Dialog>
  );
}
