import { GripVertical, MoreHorizontal } from "lucide-react";
import { useRef, useState, type DragEvent, type ReactNode } from "react";
import type { Folder, OptimizerStep, ProjectSummary } from "../../api/types";
import { kindLabels } from "../../format/labels";
import { flagEmoji, timeAgo } from "../../format/time";
import { uiStore } from "../../state/uiStore";
import { AppIcon } from "../../ui/AppIcon";
import { Button } from "../../ui/Button";
import { cx } from "../../ui/classes";
import { Spinner } from "../../ui/Spinner";
import { SetupFailed, useSetupFailed } from "../jobs/SetupFailed";
import { DRAG_TYPE } from "./grouping";
import { RowMenu } from "./RowMenu";

const auditLabels: Record<OptimizerStep, string> = {
  idle: "Not started",
  scouting: "Drafting",
  options: "Options",
  chosen: "Option chosen",
  localizing: "Localizing",
  ready: "Ready to publish",
};

type Props = {
  project: ProjectSummary;
  folders: readonly Folder[];
  siblings: readonly string[];
  folderId: string | null;
  dropBefore: boolean;
  onDragStart: (id: string) => void;
  onDragOverRow: (event: DragEvent, id: string) => void;
  onDropRow: (event: DragEvent, id: string) => void;
  onDragEnd: () => void;
  onEdit: (project: ProjectSummary) => void;
};

function Figure({ value, caption, title }: { value: ReactNode; caption: ReactNode; title?: string }) {
  return (
    <span className="rowFigure" title={title}>
      <strong className="num">{value}</strong>
      <span className="faint">{caption}</span>
    </span>
  );
}

// One project with its headline figures and its actions menu.
export function AppRow(props: Props) {
  const { project: p, dropBefore } = props;
  const menuButton = useRef<HTMLButtonElement>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const setupFailed = useSetupFailed(p.id);
  const searches = p.checkedPhrases + p.uncheckedPhrases;
  const main = p.mainMarket.toUpperCase();
  const open = () => {
    uiStore.getState().selectProject(p.id, p.store);
    uiStore.getState().go("rankings");
  };
  return (
    <li
      className={cx("appRow", dropBefore && "dropBefore")}
      data-project-id={p.id}
      draggable
      onDragStart={(event) => {
        event.dataTransfer.setData(DRAG_TYPE, p.id);
        event.dataTransfer.effectAllowed = "move";
        props.onDragStart(p.id);
      }}
      onDragOver={(event) => props.onDragOverRow(event, p.id)}
      onDrop={(event) => props.onDropRow(event, p.id)}
      onDragEnd={props.onDragEnd}
    >
      <button type="button" className="appOpen" onClick={open}>
        <span className="visually-hidden">Open </span>
        <GripVertical size={14} className="grip" aria-hidden="true" />
        <AppIcon name={p.name} imageUrl={p.iconUrl} size={34} />
        <span className="appText">
          <span className="appRowName blur-sensitive truncate" title={p.name}>
            {p.name}
          </span>
          <span className="faint truncate">
            {kindLabels[p.kind]}
            {p.developer ? ` · ${p.developer}` : ""}
          </span>
        </span>
      </button>
      <Figure value={p.markets.length} caption="markets" />
      <Figure
        value={p.keywordCount}
        caption={p.uncheckedPhrases > 0 ? `keywords · ${p.uncheckedPhrases} never checked` : "keywords"}
        title={p.uncheckedPhrases > 0 ? `${p.checkedPhrases} of ${searches} market searches checked` : undefined}
      />
      <Figure
        value={p.top10Count}
        caption={
          <>
            top 10 in {flagEmoji(p.mainMarket)} {main}
            <span className="visually-hidden"> (main market)</span>
          </>
        }
        title={`Keywords ranked 1–10 in the main market (${main})`}
      />
      <Figure value={p.kind === "brainstorm" ? "–" : auditLabels[p.auditStep]} caption="listing audit" />
      {p.busy ? (
        <span className="rowFigure">
          <span className="checking">
            <Spinner /> Checking
          </span>
        </span>
      ) : setupFailed ? (
        <SetupFailed project={p} />
      ) : (
        <Figure value={timeAgo(p.checkedAt)} caption="last check" />
      )}
      <Button
        ref={menuButton}
        variant="ghost"
        size="sm"
        icon={<MoreHorizontal size={16} />}
        aria-label={`More actions for ${p.name}`}
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        onClick={() => setMenuOpen(!menuOpen)}
      />
      <RowMenu
        project={p}
        folders={props.folders}
        siblings={props.siblings}
        folderId={props.folderId}
        anchor={menuButton.current}
        open={menuOpen}
        onClose={() => setMenuOpen(false)}
        onEdit={() => props.onEdit(p)}
      />
    </li>
  );
}
