import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { errorActionButton } from "../../api/errorActionButton";
import { friendlyMessage } from "../../api/errors";
import type { OptimizerState, ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { consoleNames } from "../../format/labels";
import { Button } from "../../ui/Button";
import { Dialog } from "../../ui/Dialog";
import { TextInput } from "../../ui/Field";
import { draftOf, publishFlagOf, validVersion } from "./copy";
import { copyFields, fieldLabel, optimizerFields, readField } from "./fields";

export function PublishDialog({ project, state, onClose }: { project: ProjectSummary; state: OptimizerState; onClose: () => void }) {
  const apple = project.store === "apple";
  const next = useQuery(reads.nextVersion(project.id, apple));
  const [typed, setTyped] = useState<string | null>(null);
  const publish = useDispatchAction();
  const version = typed ?? next.data?.editable ?? next.data?.suggested ?? "";
  const versionOk = validVersion(version);
  const chosen = state.options.find((o) => o.id === state.chosenOptionId) ?? null;
  const fields = copyFields[project.store];
  const included = fields.filter((f) => publishFlagOf(state, f) && draftOf(state, f) !== null);
  const kept = fields.filter((f) => !included.includes(f));
  const locales = state.locales.filter((l) => l.status !== "pending").map((l) => l.locale);
  const failure = publish.error;
  const fix = failure ? errorActionButton(failure) : null;
  return (
    <Dialog
      open
      onClose={onClose}
      title={`Publish to ${consoleNames[project.store]}`}
      description="Writes the chosen listing and every localized locale. Nothing is submitted for review; you do that in the console."
      footer={
        <>
          <Button onClick={onClose}>Cancel</Button>
          <Button
            variant="primary"
            disabled={!chosen || !versionOk}
            loading={publish.isPending}
            onClick={() =>
              publish.mutate(
                { type: "optimizer.publish", projectId: project.id, ...(apple && version !== "" ? { versionString: version } : {}) },
                { onSuccess: onClose },
              )
            }
          >
            Publish
          </Button>
        </>
      }
    >
      {apple ? (
        <TextInput
          label="App Store version"
          value={version}
          error={versionOk ? null : "Use a version like 2.4.0."}
          hint={next.data?.editable ? `Version ${next.data.editable} is editable and will be filled in.` : "No editable version yet. One will be created with this number."}
          onChange={(e) => setTyped(e.target.value.trim())}
        />
      ) : (
        <p className="muted">Changes go into a new edit on Google Play and are committed as a draft listing update.</p>
      )}
      <h3 className="label">What gets written</h3>
      <ul className="publishSummary">
        <li>
          {chosen
            ? `${state.mainLocale ?? chosen.listing.locale}: ${optimizerFields[project.store]
                .filter((f) => readField(chosen.listing, f).trim() !== "")
                .map((f) => fieldLabel(project.store, f))
                .join(", ")}`
            : "Choose an option first."}
        </li>
        <li>
          Copy:{" "}
          {included.length > 0 ? `${included.map((f) => fieldLabel(project.store, f)).join(", ")} from the Copy step` : "nothing from the Copy step"}
          {kept.length > 0 ? ` (live ${kept.map((f) => fieldLabel(project.store, f).toLowerCase()).join(", ")} kept)` : ""}
        </li>
        <li>
          {locales.length > 0
            ? `${locales.length} localized ${locales.length === 1 ? "locale" : "locales"}: ${locales.join(", ")}`
            : "No localized locales. Only the main locale is written."}
        </li>
        {state.stale ? <li className="change-bad">Some locales are out of date. Adapt them again first for consistent listings.</li> : null}
      </ul>
      {failure ? (
        <div className="runError" role="alert">
          <p>{friendlyMessage(failure)}</p>
          {fix && failure.action === "connect_console" ? (
            <Button
              size="sm"
              onClick={() => {
                onClose();
                fix.run();
              }}
            >
              Connect console
            </Button>
          ) : null}
        </div>
      ) : null}
    </Dialog>
  );
}
