import { MISSING } from "./numbers";

const MINUTE = 60;
const HOUR = 3600;
const DAY = 86400;

// "just now", "5 min ago", "2 h ago", "3 d ago"; "never" without a time.
export function timeAgo(at: string | number | Date | null | undefined, now: number = Date.now()): string {
  if (at === null || at === undefined) return "never";
  const then = new Date(at).getTime();
  if (Number.isNaN(then)) return "never";
  const s = Math.round((now - then) / 1000);
  if (s < 45) return "just now";
  if (s < HOUR) return `${Math.round(s / MINUTE)} min ago`;
  if (s < DAY) return `${Math.round(s / HOUR)} h ago`;
  return `${Math.round(s / DAY)} d ago`;
}

export function timeLeft(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined) return "estimating\u2026";
  if (seconds < 60) return `${Math.max(1, Math.round(seconds))}s left`;
  return `${Math.round(seconds / MINUTE)} min left`;
}

export function rankText(rank: number | null | undefined): string {
  if (rank === null || rank === undefined) return MISSING;
  return rank > 200 ? "200+" : String(rank);
}

const REGIONAL_A = 127462;

export function flagEmoji(country: string): string {
  return [...country.toUpperCase()]
    .map((letter) => String.fromCodePoint(REGIONAL_A + letter.charCodeAt(0) - 65))
    .join("");
}

// "under a minute", "about 12 min" below an hour and a half, else "about 1.5 h".
export function durationText(seconds: number): string {
  if (seconds < MINUTE) return "under a minute";
  const minutes = Math.round(seconds / MINUTE);
  if (minutes < 90) return `about ${minutes} min`;
  return `about ${Math.round((minutes / 60) * 10) / 10} h`;
}
