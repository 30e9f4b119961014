import { verdictInfo } from "../../format/labels";
import { VERDICT_ORDER, type VerdictFilter } from "./verdicts";

export function VerdictSelect({ value, onChange }: { value: VerdictFilter; onChange: (value: VerdictFilter) => void }) {
  return (
    <select className="input compact" aria-label="Filter by verdict" value={value} onChange={(e) => onChange(e.target.value as VerdictFilter)}>
      <option value="any">Any verdict</option>
      {VERDICT_ORDER.map((v) => (
        <option key={v} value={v}>
          {verdictInfo[v].label}
        </option>
      ))}
    </select>
  );
}
