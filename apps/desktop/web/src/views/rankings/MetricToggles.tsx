import { gridMetrics } from "./gridMetrics";
import { metricIcons } from "./icons";
import { METRICS, metricInfo } from "./metrics";

// Which figures the grid cells show; the last one cannot be turned off.
export function MetricToggles({ label = "Visible metrics" }: { label?: string }) {
  const { shown, toggle } = gridMetrics();
  return (
    <div role="group" aria-label={label} className="metricToggles">
      {METRICS.map((metric) => {
        const Icon = metricIcons[metric];
        const on = shown.includes(metric);
        const last = on && shown.length === 1;
        const info = metricInfo[metric];
        return (
          <button
            key={metric}
            type="button"
            role="checkbox"
            aria-checked={on}
            aria-disabled={last || undefined}
            className="metricToggle"
            title={last ? `${info.help}. Keep at least one metric visible.` : info.help}
            onClick={() => toggle(metric)}
          >
            {Icon ? <Icon size={13} aria-hidden="true" /> : null}
            {info.label}
          </button>
        );
      })}
    </div>
  );
}
