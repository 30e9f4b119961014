import { cx } from "./classes";

// Characters as the user sees them: code points, so an emoji counts once.
export const charCount = (text: string) => [...text].length;

export function counterTone(count: number, limit: number): "over" | "near" | null {
  if (count > limit) return "over";
  if (count > limit * 0.9) return "near";
  return null;
}

export function CharCounter({ text, limit }: { text: string; limit: number }) {
  const count = charCount(text);
  const tone = counterTone(count, limit);
  return (
    <span
      className={cx("counter", tone === "near" && "counterNear", tone === "over" && "counterOver")}
      aria-label={`${count} of ${limit} characters`}
    >
      {count}/{limit}
    </span>
  );
}
