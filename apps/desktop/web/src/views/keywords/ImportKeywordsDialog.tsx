import { useState } from "react";
import { useDispatchAction } from "../../api/dispatchAction";
import { orFallback, type ApiError } from "../../api/errors";
import type { ProjectSummary } from "../../api/types";
import { Dialog } from "../../ui/Dialog";
import { FormError } from "../../ui/ErrorNote";
import { toast } from "../../ui/toast";
import { ImportPanel, type ImportRequest } from "../importPanel/ImportPanel";

// "Import keywords into {project}": the import panel for one project.
export function ImportKeywordsDialog({ project, onClose }: { project: ProjectSummary; onClose: () => void }) {
  const send = useDispatchAction({ silent: true });
  const [error, setError] = useState<ApiError | null>(null);
  const run = ({ path, fileName, format }: ImportRequest) =>
    send.mutate(
      { type: "import.file", path, format, projectId: project.id, store: project.store },
      {
        onSuccess: () => {
          toast.success(`Importing ${fileName} into ${project.name}`);
          onClose();
        },
        onError: setError,
      },
    );
  return (
    <Dialog
      open
      wide
      onClose={onClose}
      title={`Import keywords into ${project.name}`}
      description="Phrases from a CSV or an Astro export are added as keywords in the markets this app tracks. Their popularity numbers show as Imported popularity on the board."
    >
      <ImportPanel onImport={run} busy={send.isPending} />
      {error ? <FormError error={orFallback(error, "Couldn't import that file.")} /> : null}
    </Dialog>
  );
}
