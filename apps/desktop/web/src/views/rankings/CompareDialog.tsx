import { useQuery } from "@tanstack/react-query";
import type { CompetitorRow, ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { Dialog } from "../../ui/Dialog";
import { compareWords, highlightPieces } from "./rivalCards";
import { countOf } from "../../format/text";

function Side({ heading, name, subtitle, shared, only }: { heading: string; name: string; subtitle: string | null; shared: string[]; only: string[] }) {
  const marked = (text: string) =>
    highlightPieces(text, shared).map((p, i) => (p.marked ? <mark key={i}>{p.piece}</mark> : <span key={i}>{p.piece}</span>));
  return (
    <section className="compareSide">
      <h3 className="popHeading">{heading}</h3>
      <p>
        <span className="faint">Name </span>
        <span className="blur-sensitive">{marked(name)}</span>
      </p>
      <p>
        <span className="faint">Subtitle </span>
        {subtitle ? <span className="blur-sensitive">{marked(subtitle)}</span> : "None"}
      </p>
      <p className="faint">Only here: {only.length ? only.join(", ") : "nothing"}</p>
    </section>
  );
}

// The user's name and subtitle beside a rival's, shared words marked.
export function CompareDialog({ project, rival, onClose }: { project: ProjectSummary; rival: CompetitorRow; onClose: () => void }) {
  const optimizer = useQuery(reads.optimizer(project.id));
  const live = optimizer.data?.current;
  const myName = live?.title || project.name;
  const mySubtitle = live?.subtitle || null;
  const words = compareWords(`${myName} ${mySubtitle ?? ""}`, `${rival.app.name} ${rival.app.subtitle ?? ""}`);
  const n = words.shared.length;
  return (
    <Dialog open wide onClose={onClose} title={`Your listing and ${rival.app.name}`} description="Shared words are highlighted. Words only one side uses are listed below.">
      <div className="compare">
        <Side heading="Your app" name={myName} subtitle={mySubtitle} shared={words.shared} only={words.onlyMine} />
        <Side heading={rival.app.name} name={rival.app.name} subtitle={rival.app.subtitle} shared={words.shared} only={words.onlyTheirs} />
      </div>
      <p>
        {countOf(n, "shared word")}: {n ? words.shared.join(", ") : "none"}.
      </p>
    </Dialog>
  );
}
