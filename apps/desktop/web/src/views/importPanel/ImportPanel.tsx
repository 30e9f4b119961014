import { useQuery } from "@tanstack/react-query";
import { FileUp } from "lucide-react";
import { useState } from "react";
import { insideShell } from "../../api/backend";
import { commandClient } from "../../api/commandClient";
import { normalizeError, type ApiError } from "../../api/errors";
import type { ImportFormat, ImportPreview } from "../../api/types";
import { reads } from "../../cache/reads";
import { Button } from "../../ui/Button";
import { FormError } from "../../ui/ErrorNote";
import { FileDrop } from "../../ui/FileDrop";
import { ASTRO_FILE, astroError, formatOf, isAstroDatabase, PREVIEW_CHIPS, type ChosenFile } from "./importFile";

export type ImportRequest = { path: string; fileName: string; format: ImportFormat };

type Props = { onImport: (request: ImportRequest) => void; busy: boolean };

// Drop, pick or read a keyword file, preview it, then hand it to the owner.
// A dropped file has no path on disk: it is previewed from its content and
// imported only once the file picker names it, so the engine never opens a
// bare file name. Inside the program a click on the drop zone opens the
// native picker, whose file comes with its path and needs no second pick.
export function ImportPanel({ onImport, busy }: Props) {
  const info = useQuery(reads.appInfo());
  const [file, setFile] = useState<ChosenFile | null>(null);
  const [preview, setPreview] = useState<ImportPreview | null>(null);
  // The page's own words (a dropped file it cannot read) or the engine's refusal.
  const [error, setError] = useState<string | ApiError | null>(null);
  const [loading, setLoading] = useState(false);

  const choose = (next: ChosenFile) => {
    setFile(next);
    setPreview(null);
    setError(null);
    setLoading(true);
    commandClient
      .importPreview({ fileName: next.fileName, content: next.content, format: formatOf(next) })
      .then(setPreview, (e: unknown) => {
        const failure = normalizeError(e);
        setError(isAstroDatabase(next) ? astroError(failure) : failure);
      })
      .finally(() => setLoading(false));
  };
  const pick = () =>
    commandClient.pickImportFile().then(
      (picked) => picked && choose({ fileName: picked.fileName, content: picked.content, path: picked.path }),
      (e: unknown) => setError(normalizeError(e)),
    );
  const start = async () => {
    if (!file) return;
    if (file.path !== null) return onImport({ path: file.path, fileName: file.fileName, format: formatOf(file) });
    const picked = await commandClient.pickImportFile().catch((e: unknown) => setError(normalizeError(e)));
    if (!picked) return;
    // Another file than the one previewed is shown before anything imports.
    if (picked.fileName !== file.fileName || picked.content !== file.content) {
      return choose({ fileName: picked.fileName, content: picked.content, path: picked.path });
    }
    onImport({ path: picked.path, fileName: picked.fileName, format: formatOf(picked) });
  };

  const astro = file !== null && isAstroDatabase(file);
  // Astro keeps its data on the Mac only: no button where it cannot be.
  const showAstro = info.data !== undefined && !/windows|linux/i.test(info.data.platform);
  const count = preview?.keywords.length ?? 0;
  return (
    <div className="importPanel">
      <FileDrop
        accept=".csv,text/csv"
        testId="import-file"
        icon={<FileUp size={20} />}
        title={file?.fileName ?? "Drop a CSV or Astro export"}
        hint="Needs a keyword column and a popularity or search volume column. A country column is read when present."
        onFile={(read) => choose({ fileName: read.name, content: read.text, path: null })}
        onError={setError}
        onPick={insideShell() ? () => void pick() : undefined}
      />
      <div className="importButtons">
        <Button onClick={() => void pick()}>Choose file…</Button>
        {showAstro ? (
          <>
            <Button onClick={() => choose(ASTRO_FILE)}>Read Astro on this Mac</Button>
            <span className="faint">Read only, nothing in Astro changes. macOS may ask to allow access to Astro's data.</span>
          </>
        ) : null}
      </div>
      {error ? <FormError error={error} /> : null}
      {loading ? <p className="faint">Reading…</p> : null}
      {preview ? (
        <div className="importPreview">
          <p>
            {preview.rows} rows · {count} keywords{preview.apps.length ? ` · ${preview.apps.length} apps` : ""}
          </p>
          {astro ? (
            <p className="faint">
              {preview.apps.length ? `Astro apps: ${preview.apps.join(", ")}. ` : ""}
              Astro's popularity shows as Imported popularity on the board. Phrases join the tracked app with the same App Store id.
            </p>
          ) : null}
          <ul className="chips">
            {preview.keywords.slice(0, PREVIEW_CHIPS).map((k) => (
              <li key={k} className="chip blur-sensitive">
                {k}
              </li>
            ))}
            {count > PREVIEW_CHIPS ? <li className="faint">and {count - PREVIEW_CHIPS} more</li> : null}
          </ul>
          {file?.path === null ? <p className="faint">Importing asks you to confirm the file, so Vantorium reads it from disk.</p> : null}
          <Button variant="primary" loading={busy} disabled={count === 0} onClick={() => void start()}>
            {astro ? `Import ${count} keywords from Astro` : `Import ${count} keywords`}
          </Button>
        </div>
      ) : null}
    </div>
  );
}
