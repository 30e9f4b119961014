import { useQuery } from "@tanstack/react-query";
import { ArrowDown, ArrowUp, Bell, Settings as Gear } from "lucide-react";
import { useState } from "react";
import { alertKind, alertKinds } from "../../alerts/alertKind";
import { useDispatchAction } from "../../api/dispatchAction";
import type { ProjectSummary, RankAlert, RankAlertEvent } from "../../api/types";
import { alertStore } from "../../cache/alertStore";
import { reads } from "../../cache/reads";
import { flagEmoji, timeAgo } from "../../format/time";
import { PageHead, PageSection } from "../../frame/PageSection";
import { uiStore } from "../../state/uiStore";
import { AppIcon } from "../../ui/AppIcon";
import { Tag } from "../../ui/atoms";
import { Button } from "../../ui/Button";
import { EmptyState } from "../../ui/EmptyState";
import { Segmented } from "../../ui/Segmented";
import { ALERT_FILTERS, alertRowWords, alertsLead, filterAlerts, groupByDay, isGain, moveText, type AlertFilter } from "./alerts";
import "./alerts.css";

export function AlertsView() {
  const alerts = useQuery(reads.alerts()).data ?? [];
  const projects = useQuery(reads.snapshot()).data?.projects ?? [];
  const events = alertStore((store) => store.byId);
  const [filter, setFilter] = useState<AlertFilter>("all");
  const send = useDispatchAction();
  const unread = alerts.filter((a) => !a.read).length;
  const shown = filterAlerts(alerts, filter);
  const byId = new Map(projects.map((p) => [p.id, p]));

  const open = (alert: RankAlert) => {
    if (!alert.read) send.mutate({ type: "alerts.read", ids: [alert.id] });
    const project = byId.get(alert.projectId);
    if (!project) return;
    const ui = uiStore.getState();
    ui.setStore(project.store);
    ui.selectProject(project.id, project.store);
    ui.go("rankings");
  };

  return (
    <PageSection label="Rank alerts">
      <PageHead
        title="Rank alerts"
        subtitle={alertsLead(unread)}
        actions={
          <>
            <Button variant="ghost" icon={<Gear size={16} />} onClick={() => uiStore.getState().openSettings("checks")}>
              Alert settings
            </Button>
            <Button disabled={unread === 0} onClick={() => send.mutate({ type: "alerts.read" })}>
              Mark all read
            </Button>
            <ClearButton disabled={alerts.length === 0} onClear={() => send.mutate({ type: "alerts.clear" })} />
          </>
        }
      />
      <div className="toolbar">
        <Segmented label="Show" options={ALERT_FILTERS} value={filter} onChange={setFilter} />
      </div>
      {shown.length === 0 ? (
        alerts.length > 0 ? (
          <EmptyState icon={<Bell size={28} />} heading="Nothing matches this filter" text="Switch the filter to see other alerts." />
        ) : (
          <EmptyState
            icon={<Bell size={28} />}
            heading="No rank moves yet"
            text="After each rank check, big moves in your tracked phrases land here and as system notifications. A check compares each rank with the previous day's check, so the first day's check raises none."
          />
        )
      ) : (
        groupByDay(shown).map((day) => (
          <section key={day.label} className="listGroup" aria-label={day.label}>
            <h2 className="listGroupHeading">{day.label}</h2>
            <ul className="listGroupItems alertList">
              {day.alerts.map((alert) => (
                <li key={alert.id}>
                  <AlertRow alert={alert} project={byId.get(alert.projectId)} event={events.get(alert.id)} onOpen={() => open(alert)} />
                </li>
              ))}
            </ul>
          </section>
        ))
      )}
    </PageSection>
  );
}

// Two clicks clear: the first only asks; leaving the button takes it back.
function ClearButton({ disabled, onClear }: { disabled: boolean; onClear: () => void }) {
  const [asking, setAsking] = useState(false);
  return (
    <Button
      variant="danger"
      disabled={disabled}
      onBlur={() => setAsking(false)}
      onClick={() => {
        if (asking) onClear();
        setAsking(!asking);
      }}
    >
      {asking ? "Clear all alerts?" : "Clear"}
    </Button>
  );
}

type RowProps = { alert: RankAlert; project: ProjectSummary | undefined; event: RankAlertEvent | undefined; onOpen: () => void };

function AlertRow({ alert, project, event, onOpen }: RowProps) {
  const kind = event?.kind ?? alertKind(alert.from, alert.to);
  const info = alertKinds[kind];
  const gain = isGain(alert);
  const Arrow = gain ? ArrowUp : ArrowDown;
  const appName = event?.projectName ?? project?.name ?? "Removed app";
  const words = alertRowWords(alert, kind);
  return (
    <button type="button" className="alertRow" data-read={alert.read} onClick={onOpen}>
      <span className="alertDot" aria-hidden="true" />
      <span className="alertIcon blur-sensitive">
        <AppIcon name={project?.name ?? "?"} size={28} imageUrl={project?.iconUrl} />
      </span>
      <span className="alertText">
        <span className="alertKeyword">
          <strong className="truncate">{alert.keyword}</strong>
          <span className="visually-hidden">{words.market}</span> <span aria-hidden="true">{flagEmoji(alert.market)}</span>
        </span>
        <span className="muted alertApp truncate blur-sensitive">{appName}</span>
        {event ? <span className="faint alertBody truncate">{event.body}</span> : null}
      </span>
      <Tag color={info.color} title={info.text}>
        {info.tag}
      </Tag>
      <span className={gain ? "alertMove up num" : "alertMove down num"}>
        <Arrow size={14} aria-hidden="true" />
        {moveText(alert)}
        <span className="visually-hidden">{words.tail}</span>
      </span>
      <span className="faint alertTime">{timeAgo(alert.at)}</span>
    </button>
  );
}
