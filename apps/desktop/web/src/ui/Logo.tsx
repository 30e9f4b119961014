// The product mark on a 32 × 32 grid, optionally followed by the name.
export function Logo({ size, withName = false }: { size: number; withName?: boolean }) {
  return (
    <span className="logo">
      <svg width={size} height={size} viewBox="0 0 32 32" aria-hidden={withName || undefined} role={withName ? undefined : "img"} aria-label={withName ? undefined : "Vantorium"}>
        <rect width="32" height="32" rx="8" fill="var(--ink)" />
        <path
          d="M6.5 22.5 12.5 10l5 8.5 3-4.5 5 8.5"
          fill="none"
          stroke="var(--bg)"
          strokeWidth="2.6"
          strokeLinecap="round"
          strokeLinejoin="round"
        />
        <circle cx="20.5" cy="14" r="2.4" fill="var(--accent)" />
      </svg>
      {withName ? <span>Vantorium</span> : null}
    </span>
  );
}
