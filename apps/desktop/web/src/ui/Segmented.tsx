import type { ReactNode } from "react";

export type SegmentOption<T extends string> = { value: T; label: string; icon?: ReactNode };

export function Segmented<T extends string>({
  label,
  options,
  value,
  onChange,
  className,
}: {
  label: string;
  options: readonly SegmentOption<T>[];
  value: T;
  onChange: (value: T) => void;
  className?: string;
}) {
  return (
    <div role="radiogroup" aria-label={label} className={className ? `segmented ${className}` : "segmented"}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          className="segment"
          title={option.label}
          aria-label={option.label}
          onClick={() => onChange(option.value)}
        >
          {option.icon}
          <span className="segmentLabel">{option.label}</span>
        </button>
      ))}
    </div>
  );
}
