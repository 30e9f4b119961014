import { ChevronDown, Download } from "lucide-react";
import { useRef, useState } from "react";
import { toastFailure } from "../../api/errorToast";
import type { ExportFormat } from "../../api/types";
import { Button } from "../../ui/Button";
import { Popover } from "../../ui/Popover";
import { exportFile, type ExportWhat } from "./exportFile";

export type ExportItem = { what: ExportWhat; caption: string; noun: string };

const FORMATS: { format: ExportFormat; label: string; name: string }[] = [
  { format: "csv", label: "CSV", name: "CSV" },
  { format: "xlsx", label: "Excel workbook", name: "Excel workbook" },
];

// "Export" with one group of format buttons per item.
export function ExportMenu({ projectId, items }: { projectId: string; items: readonly ExportItem[] }) {
  const anchor = useRef<HTMLButtonElement>(null);
  const [open, setOpen] = useState(false);
  const [running, setRunning] = useState<string | null>(null);
  const run = (what: ExportWhat, format: ExportFormat) => {
    setRunning(`${what}:${format}`);
    exportFile({ projectId, what, format })
      .then(() => setOpen(false))
      .catch(toastFailure)
      .finally(() => setRunning(null));
  };
  return (
    <>
      <Button ref={anchor} icon={<Download size={15} />} onClick={() => setOpen(!open)} aria-expanded={open}>
        Export
        <ChevronDown size={14} aria-hidden="true" />
      </Button>
      <Popover anchor={anchor.current} open={open} onClose={() => setOpen(false)} width={240} label="Export">
        <div className="menuGroups">
          {items.map((item) => (
            <div key={item.what} className="menuGroup">
              <span className="menuCaption">{item.caption}</span>
              <div className="menuButtons">
                {FORMATS.map((f) => (
                  <Button
                    key={f.format}
                    size="sm"
                    disabled={running !== null}
                    loading={running === `${item.what}:${f.format}`}
                    aria-label={`Export ${item.noun} as ${f.name}`}
                    onClick={() => run(item.what, f.format)}
                  >
                    {f.label}
                  </Button>
                ))}
              </div>
            </div>
          ))}
        </div>
      </Popover>
    </>
  );
}
