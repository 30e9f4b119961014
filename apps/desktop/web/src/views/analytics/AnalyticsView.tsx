import { useMutation, useQuery } from "@tanstack/react-query";
import { BarChart3, Plus, RefreshCw, TrendingUp } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent, type PointerEvent } from "react";
import { actionMutation, useDispatchAction } from "../../api/dispatchAction";
import { toastFailure } from "../../api/errorToast";
import { normalizeError, type ApiError } from "../../api/errors";
import type { AnalyticsDay, AnalyticsTotals, Store, StoreAnalytics } from "../../api/types";
import { reads } from "../../cache/reads";
import { useCurrentProject } from "../../frame/currentProject";
import { PageHead, PageSection } from "../../frame/PageSection";
import { uiStore } from "../../state/uiStore";
import { formatCompact, formatNumber, formatPercent, formatSignedPercent, MISSING } from "../../format/numbers";
import { timeAgo } from "../../format/time";
import { Button } from "../../ui/Button";
import { EmptyState } from "../../ui/EmptyState";
import { ErrorNote } from "../../ui/ErrorNote";
import { TextInput } from "../../ui/Field";
import { Segmented } from "../../ui/Segmented";
import { Spinner } from "../../ui/Spinner";
import { toast } from "../../ui/toast";
import {
  barWidth,
  bestDay,
  canRefresh,
  change,
  chart,
  countryName,
  dateTicks,
  dayLabel,
  dayNearest,
  defaultPeriod,
  hasData,
  linePoints,
  periods,
  pointPercent,
  seriesTop,
  sourceLabels,
  storeLabels,
  waitingHeading,
  type Period,
  type StoreLabels,
} from "./analytics";
import "./analytics.css";

export default function AnalyticsView() {
  const { project, loading } = useCurrentProject();
  const [period, setPeriod] = useState<Period>(defaultPeriod);
  const days = Number(period);
  const analytics = useQuery(reads.analytics(project?.id, days));
  // A console without the app's reports answers not_found: the engine's
  // own words say which reports are missing, not the generic "no longer
  // exists" of a removed item.
  const refresh = useMutation({
    ...actionMutation({ silent: true }),
    onError: (error: ApiError) => (error.code === "not_found" ? toast.error(error.message) : toastFailure(error)),
  });
  const data = analytics.data;

  // A stale reply asks for one refresh per project while the view is open.
  const refreshed = useRef(new Set<string>());
  useEffect(() => {
    if (!data || !canRefresh(data.state) || !data.stale || refreshed.current.has(data.projectId)) return;
    refreshed.current.add(data.projectId);
    refresh.mutate({ type: "analytics.refresh", projectId: data.projectId });
  }, [data, refresh]);

  if (loading) {
    return (
      <PageSection label="Store analytics">
        <div className="analyticsLoading">
          <Spinner label="Loading" />
        </div>
      </PageSection>
    );
  }
  if (!project) {
    return (
      <PageSection label="Store analytics">
        <PageHead title="Store analytics" />
        <EmptyState
          icon={<TrendingUp size={28} />}
          heading="No apps in this store yet"
          text="Add your app, connect its developer console, and its store traffic shows up here."
          actions={
            <Button variant="primary" icon={<Plus size={16} />} onClick={() => uiStore.getState().setAddProject(true)}>
              Add an app
            </Button>
          }
        />
      </PageSection>
    );
  }
  const sendRefresh = () => refresh.mutate({ type: "analytics.refresh", projectId: project.id });
  const labels = storeLabels[project.store];
  const subtitle = data?.updatedAt
    ? `${data.provider ?? "Developer console"} reports · updated ${timeAgo(data.updatedAt)}`
    : "Impressions, page views and downloads from your developer console";
  return (
    <PageSection label="Store analytics">
      <PageHead
        title="Store analytics"
        subtitle={subtitle}
        actions={
          <>
            <Segmented label="Period" options={periods} value={period} onChange={setPeriod} />
            {data && canRefresh(data.state) ? (
              <Button icon={<RefreshCw size={16} />} loading={refresh.isPending} onClick={sendRefresh}>
                Refresh
              </Button>
            ) : null}
          </>
        }
      />
      {analytics.isLoading ? (
        <div className="analyticsLoading">
          <Spinner label="Loading analytics" />
        </div>
      ) : analytics.isError ? (
        <div className="analyticsNote">
          <ErrorNote failure={analytics.error} />
        </div>
      ) : data ? (
        <AnalyticsBody data={data} store={project.store} labels={labels} onRefresh={sendRefresh} />
      ) : null}
    </PageSection>
  );
}

function AnalyticsBody({
  data,
  store,
  labels,
  onRefresh,
}: {
  data: StoreAnalytics;
  store: Store;
  labels: StoreLabels;
  onRefresh: () => void;
}) {
  if (data.state === "disconnected") {
    return (
      <EmptyState
        icon={<BarChart3 size={28} />}
        heading="No console data for this app"
        text="Analytics come from App Store Connect or Google Play Console, so they're only available for your own apps."
        actions={
          <Button variant="primary" onClick={() => uiStore.getState().openSettings("consoles")}>
            Connect a console
          </Button>
        }
      />
    );
  }
  if (data.state === "needs_setup" && store === "google") return <BucketForm projectId={data.projectId} />;
  if (!hasData(data)) {
    return (
      <EmptyState
        icon={<BarChart3 size={28} />}
        heading={waitingHeading(data.state)}
        text={data.message ?? `Vantorium reads ${data.provider ?? "your console"} reports for this app.`}
        actions={<Button onClick={onRefresh}>Check again</Button>}
      />
    );
  }
  return <Dashboard data={data} labels={labels} />;
}

function Dashboard({ data, labels }: { data: StoreAnalytics; labels: StoreLabels }) {
  const tiles: { label: string; pick: (t: AnalyticsTotals) => number; percent?: boolean }[] = [
    ...(data.impressionsAvailable ? [{ label: "Impressions", pick: (t: AnalyticsTotals) => t.impressions }] : []),
    { label: labels.views, pick: (t) => t.pageViews },
    { label: labels.downloads, pick: (t) => t.downloads },
    { label: "Conversion rate", pick: (t) => t.conversionPct, percent: true },
  ];
  const showSources = data.sourcesAvailable && data.sources.length > 0;
  const topSourceDownloads = Math.max(0, ...data.sources.map((s) => s.downloads));
  return (
    <div className="analytics">
      {data.state === "error" && data.message ? (
        <p className="analyticsNote" role="alert">
          Last refresh failed: {data.message}
        </p>
      ) : null}
      <div className="analyticsTiles">
        {tiles.map((tile) => {
          const value = tile.pick(data.totals);
          const delta = change(value, tile.pick(data.previous));
          return (
            <div key={tile.label} className="analyticsTile panel" role="group" aria-label={tile.label}>
              <span className="analyticsTileLabel">{tile.label}</span>
              <span className="analyticsTileValue num">{tile.percent ? formatPercent(value, 1) : formatCompact(value)}</span>
              {delta === null ? (
                <span className="analyticsChange faint">no earlier data</span>
              ) : (
                <span className={`analyticsChange ${delta >= 0 ? "better" : "worse"}`}>
                  {formatSignedPercent(delta, 1)} vs previous period
                </span>
              )}
            </div>
          );
        })}
      </div>
      {data.daily.length > 0 ? <Trend data={data} labels={labels} /> : null}
      <div className="analyticsPanels">
        {showSources ? (
          <section className="analyticsPanel panel" aria-label="Downloads by source">
            <h2>Downloads by source</h2>
            <table className="analyticsTable">
              <thead>
                <tr>
                  <th>Source</th>
                  <th className="num">Impressions</th>
                  <th className="num">Downloads</th>
                  <th className="analyticsShare">
                    <span className="visuallyHidden">Share</span>
                  </th>
                </tr>
              </thead>
              <tbody>
                {data.sources.map((s) => (
                  <tr key={s.source}>
                    <td className="analyticsSource">{sourceLabels[s.source]}</td>
                    <td className="num">{formatCompact(s.impressions)}</td>
                    <td className="num">{formatCompact(s.downloads)}</td>
                    <td>
                      <span className="analyticsBar">
                        <span style={{ width: barWidth(s.downloads, topSourceDownloads) }} />
                      </span>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        ) : null}
        {data.countries.length > 0 ? (
          <section className="analyticsPanel panel" aria-label="Conversion by country">
            <h2>Conversion by country</h2>
            <table className="analyticsTable">
              <thead>
                <tr>
                  <th>Country</th>
                  <th className="num">{labels.views}</th>
                  <th className="num">{labels.downloads}</th>
                  <th className="num">Conversion</th>
                </tr>
              </thead>
              <tbody>
                {data.countries.map((c) => (
                  <tr key={c.country}>
                    <td className="analyticsName" title={countryName(c.country)}>
                      {countryName(c.country)}
                    </td>
                    <td className="num">{formatCompact(c.pageViews)}</td>
                    <td className="num">{formatCompact(c.downloads)}</td>
                    <td className="num">{formatPercent(c.conversionPct, 1)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        ) : null}
        {data.keywords.length > 0 ? (
          <section className="analyticsPanel panel" aria-label="Keywords behind search downloads">
            <h2>Keywords behind search downloads</h2>
            <p className="muted analyticsPanelNote">
              Estimated share of search downloads by tracked phrase, from rank in your main market.
            </p>
            <table className="analyticsTable" aria-label="Keyword trend">
              <thead>
                <tr>
                  <th>Keyword</th>
                  <th className="num">Rank then</th>
                  <th className="num">Rank now</th>
                  <th className="num">Search share</th>
                </tr>
              </thead>
              <tbody>
                {data.keywords.map((k) => (
                  <tr key={k.keywordId}>
                    <td className="analyticsName blur-sensitive">{k.label}</td>
                    <td className="num">{k.rankThen ?? MISSING}</td>
                    <td className="num">{k.rankNow ?? MISSING}</td>
                    <td className="num">{formatPercent(k.searchSharePct)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        ) : null}
      </div>
      {!data.sourcesAvailable ? (
        <p className="muted analyticsFootnote">Google Play's report exports have no impressions or traffic sources.</p>
      ) : null}
    </div>
  );
}

function Trend({ data, labels }: { data: StoreAnalytics; labels: StoreLabels }) {
  const best = bestDay(data.daily);
  const label = `${labels.downloads} per day over ${data.days} days; best day ${best?.day ?? MISSING} with ${best?.downloads ?? 0}`;
  const downloads = data.daily.map((d) => d.downloads);
  const views = data.daily.map((d) => d.pageViews);
  const [at, setAt] = useState<number | null>(null);
  const count = data.daily.length;
  const last = count - 1;
  const shown = at === null ? null : data.daily[Math.min(at, last)];
  const readout = (day: AnalyticsDay) =>
    `${dayLabel(day.day)}: ${formatNumber(day.downloads)} ${labels.downloads.toLowerCase()}, ${formatNumber(day.pageViews)} ${labels.views.toLowerCase()}`;
  const point = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    setAt(dayNearest((event.clientX - box.left) / box.width, count));
  };
  // The arrow keys walk the days, Home and End go to the ends.
  const key = (event: KeyboardEvent<HTMLDivElement>) => {
    const from = at ?? last;
    const next = { ArrowLeft: from - 1, ArrowRight: from + 1, Home: 0, End: last }[event.key];
    if (next === undefined) return;
    event.preventDefault();
    setAt(Math.min(last, Math.max(0, next)));
  };
  return (
    <section className="analyticsPanel panel" aria-label="Daily trend">
      <div className="analyticsTrendHead">
        <h2>Daily trend</h2>
        <span className="analyticsLegend">
          <span className="legendDownloads">
            {labels.downloads} <span className="faint">(left scale, 0–{formatCompact(seriesTop(downloads))})</span>
          </span>
          <span className="legendViews">
            {labels.views} <span className="faint">(right scale, 0–{formatCompact(seriesTop(views))})</span>
          </span>
        </span>
      </div>
      <div className="trendFrame">
        <div className="trendScale trendScaleDownloads" aria-hidden="true">
          <span>{formatCompact(seriesTop(downloads))}</span>
          <span>0</span>
        </div>
        <div
          className="trendPlot"
          role="slider"
          tabIndex={0}
          aria-label="Day of the daily trend"
          aria-valuemin={1}
          aria-valuemax={count}
          aria-valuenow={(at ?? last) + 1}
          aria-valuetext={readout(data.daily[at ?? last])}
          onPointerMove={point}
          onPointerLeave={() => setAt(null)}
          onKeyDown={key}
          onFocus={() => setAt((day) => day ?? last)}
          onBlur={() => setAt(null)}
        >
          <svg className="analyticsChart" viewBox={`0 0 ${chart.width} ${chart.height}`} preserveAspectRatio="none" role="img" aria-label={label}>
            <polyline className="lineViews" points={linePoints(views)} />
            <polyline className="lineDownloads" points={linePoints(downloads)} />
          </svg>
          {shown && at !== null ? (
            <>
              <span className="trendGuide" style={{ left: `${pointPercent(at, count)}%` }} />
              <span className={at > last / 2 ? "trendTip trendTipLeft" : "trendTip"} style={{ left: `${pointPercent(at, count)}%` }} aria-hidden="true">
                <strong>{dayLabel(shown.day)}</strong>
                <span className="legendDownloads">
                  {labels.downloads}: {formatNumber(shown.downloads)}
                </span>
                <span className="legendViews">
                  {labels.views}: {formatNumber(shown.pageViews)}
                </span>
              </span>
            </>
          ) : null}
        </div>
        <div className="trendScale trendScaleViews" aria-hidden="true">
          <span>{formatCompact(seriesTop(views))}</span>
          <span>0</span>
        </div>
        <div className="trendDates" aria-hidden="true">
          {dateTicks(count).map((i) => (
            <span key={i} style={{ left: `${pointPercent(i, count)}%` }}>
              {dayLabel(data.daily[i].day)}
            </span>
          ))}
        </div>
      </div>
    </section>
  );
}

function BucketForm({ projectId }: { projectId: string }) {
  const [text, setText] = useState("");
  const [error, setError] = useState<ApiError | null>(null);
  const send = useDispatchAction({ silent: true });
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const bucket = text.trim();
    if (!bucket) return;
    setError(null);
    try {
      await send.mutateAsync({ type: "analytics.connect", projectId, bucket });
      await send.mutateAsync({ type: "analytics.refresh", projectId });
    } catch (failure) {
      setError(normalizeError(failure));
    }
  };
  return (
    <form className="analyticsBucket panel" aria-label="Play Console reports bucket" onSubmit={submit}>
      <h2>Connect Play Console reports</h2>
      <p className="muted">
        Google Play shares store listing visitors and acquisitions as monthly reports in a Cloud Storage bucket. In Play
        Console open Download reports › Statistics and copy the Cloud Storage URI, then give the service account "View app
        information" access. Google does not export store impressions or traffic sources.
      </p>
      <TextInput
        label="Cloud Storage URI"
        placeholder="gs://pubsite_prod_rev_0123456789"
        value={text}
        error={error}
        onChange={(e) => setText(e.target.value)}
      />
      <div>
        <Button type="submit" variant="primary" disabled={!text.trim()} loading={send.isPending}>
          Connect reports
        </Button>
      </div>
    </form>
  );
}
