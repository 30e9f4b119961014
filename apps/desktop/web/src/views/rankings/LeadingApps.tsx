import { Copy, ExternalLink } from "lucide-react";
import { commandClient } from "../../api/commandClient";
import type { TermDetail } from "../../api/types";
import { formatCompact, formatNumber } from "../../format/numbers";
import { timeAgo } from "../../format/time";
import { AppIcon } from "../../ui/AppIcon";
import { Button } from "../../ui/Button";
import { cx } from "../../ui/classes";
import { toast } from "../../ui/toast";
import { titlePieces } from "./titleMarks";

const COPY_REFUSED = "Couldn't copy. Your system blocked clipboard access.";

function copyLink(name: string, url: string) {
  Promise.resolve()
    .then(() => navigator.clipboard.writeText(url))
    .then(
      () => toast.success(`Copied the store link for ${name}`),
      () => toast.error(COPY_REFUSED),
    );
}

// The top results of the last check, the user's app highlighted.
export function LeadingApps({ detail }: { detail: TermDetail }) {
  const mineListed = detail.top.some((t) => t.isMine);
  return (
    <section className="leading">
      <h3 className="popHeading">
        Top 10 for “<span className="blur-sensitive">{detail.cell.phrase}</span>”{" "}
        <span className="faint">checked {timeAgo(detail.checkedAt)}</span>
      </h3>
      <ol className="leadingList" aria-label="Leading apps">
        {detail.top.map((t) => (
          <li key={t.position} className={cx("leadingItem", t.isMine && "mine")} aria-label={t.isMine ? `Your app at position ${t.position}` : undefined}>
            <span className="leadingPos num">{t.position}</span>
            <AppIcon name={t.app.name} imageUrl={t.app.iconUrl} size={24} />
            <span className={cx("leadingName truncate", t.isMine && "blur-sensitive")}>
              {titlePieces(t.app.name, t.matches).map((p, i) => (p.marked ? <mark key={i}>{p.text}</mark> : <span key={i}>{p.text}</span>))}
            </span>
            <span className="faint num" title={`${formatNumber(t.app.ratingCount)} ratings`}>
              {formatCompact(t.app.ratingCount)}
            </span>
            {t.app.storeUrl ? (
              <span className="leadingActions">
                <Button
                  size="sm"
                  variant="ghost"
                  icon={<Copy size={13} />}
                  aria-label={`Copy store link for ${t.app.name}`}
                  title="Copy store link"
                  onClick={() => copyLink(t.app.name, t.app.storeUrl!)}
                />
                <Button
                  size="sm"
                  variant="ghost"
                  icon={<ExternalLink size={13} />}
                  aria-label={`Open ${t.app.name} in the store`}
                  onClick={() => void commandClient.openExternal(t.app.storeUrl!).catch(() => undefined)}
                />
              </span>
            ) : null}
          </li>
        ))}
        {!mineListed && detail.cell.rank !== null ? (
          <li className="leadingItem mine">
            <span className="leadingPos num">{detail.cell.rank}</span>
            <AppIcon name="You" size={24} />
            <span className="leadingName">Your app</span>
          </li>
        ) : null}
      </ol>
    </section>
  );
}
