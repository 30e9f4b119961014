// Number formats: rounded halves upward, US English grouping, the minus sign
// "−" for negatives and "–" for a missing or non-finite value.
export const MISSING = "\u2013";
const MINUS = "\u2212";

type Shape = { decimals: number; fixed: boolean; signed: boolean };

const formatters = new Map<string, Intl.NumberFormat>();

function formatter({ decimals, fixed, signed }: Shape): Intl.NumberFormat {
  const key = `${decimals}|${fixed}|${signed}`;
  let found = formatters.get(key);
  if (!found) {
    found = new Intl.NumberFormat("en-US", {
      minimumFractionDigits: fixed ? decimals : 0,
      maximumFractionDigits: decimals,
      signDisplay: signed ? "exceptZero" : "auto",
    });
    formatters.set(key, found);
  }
  return found;
}

function roundHalfUp(value: number, decimals: number): number {
  const scale = 10 ** decimals;
  const rounded = Math.round(value * scale) / scale;
  return Object.is(rounded, -0) ? 0 : rounded;
}

function format(value: number | null | undefined, shape: Shape): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return MISSING;
  return formatter(shape).format(roundHalfUp(value, shape.decimals)).replace("-", MINUS);
}

export const formatNumber = (value: number | null | undefined) =>
  format(value, { decimals: 0, fixed: false, signed: false });

export const formatOne = (value: number | null | undefined, fixed = false) =>
  format(value, { decimals: 1, fixed, signed: false });

export const formatSigned = (value: number | null | undefined) =>
  format(value, { decimals: 0, fixed: false, signed: true });

export function formatPercent(value: number | null | undefined, decimals = 0): string {
  const text = format(value, { decimals, fixed: false, signed: false });
  return text === MISSING ? text : `${text}%`;
}

export function formatSignedPercent(value: number | null | undefined, decimals = 0): string {
  const text = format(value, { decimals, fixed: false, signed: true });
  return text === MISSING ? text : `${text}%`;
}

const compact = new Intl.NumberFormat("en-US", { notation: "compact", maximumFractionDigits: 1 });

export function formatCompact(value: number | null | undefined): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return MISSING;
  return compact.format(value).replace("-", MINUS);
}
