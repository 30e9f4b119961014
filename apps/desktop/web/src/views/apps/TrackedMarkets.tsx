import { useQuery } from "@tanstack/react-query";
import type { ProjectSummary } from "../../api/types";
import { reads } from "../../cache/reads";
import { formatOne } from "../../format/numbers";
import { flagEmoji } from "../../format/time";
import { Tag } from "../../ui/atoms";
import { Meter } from "../../ui/Meter";
import { estimatedUsers, POTENTIAL_HELP, usersHelp, usersSuffix, usersText } from "../markets/marketPicker";
import { keywordChips, languageName } from "./editProject";

function LiveListing({ project }: { project: ProjectSummary }) {
  const optimizer = useQuery(reads.optimizer(project.appId ? project.id : null));
  const live = optimizer.data?.current;
  if (!live) return <span className="faint">–</span>;
  const chips = keywordChips(live.keywords);
  return (
    <div className="liveListing">
      <span>
        <span className="faint">Name </span>
        <span className="blur-sensitive">{live.title || "–"}</span>
      </span>
      <span>
        <span className="faint">Subtitle </span>
        <span className="blur-sensitive">{live.subtitle || "–"}</span>
      </span>
      {chips.length ? (
        <ul className="chips" aria-label="Keyword field">
          {chips.map((k) => (
            <li key={k} className="chip blur-sensitive">
              {k}
            </li>
          ))}
        </ul>
      ) : (
        <span className="faint">Keyword field not visible. Connect your developer account to read it.</span>
      )}
    </div>
  );
}

// The picked markets that the store knows, by potential.
export function TrackedMarkets({ project, picked }: { project: ProjectSummary; picked: readonly string[] }) {
  const table = useQuery(reads.markets(project.store)).data ?? [];
  const rows = table.filter((m) => picked.includes(m.country)).sort((a, b) => b.potential - a.potential);
  return (
    <table className="dataTable compactTable" aria-label="Markets this app tracks">
      <thead>
        <tr>
          <th>Market</th>
          <th title={POTENTIAL_HELP}>Potential</th>
          <th title={usersHelp(project.store)}>{usersSuffix(project.store)}</th>
          <th>Search language</th>
          <th>Live listing</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((m) => {
          const potential = Math.min(10, Math.max(0, m.potential));
          const main = m.country === project.mainMarket;
          return (
            <tr key={m.country}>
              <td>
                <span aria-hidden="true">{flagEmoji(m.country)}</span> {m.name} {main ? <Tag>main</Tag> : null}
              </td>
              <td>
                <Meter value={potential * 10} label="Potential" text={formatOne(m.potential, true)} />
              </td>
              <td className="num">{usersText(estimatedUsers(m))}</td>
              <td>{languageName(m.searchLanguage, m.englishSearch)}</td>
              <td>{main ? (project.appId ? <LiveListing project={project} /> : "–") : <span className="faint">Uses the localized phrases</span>}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
