import { useState } from "react";

// Initials of the first two words, punctuation read as spaces; "?" if none.
export function monogram(name: string): string {
  const words = name.replace(/[^\p{L}\p{N} ]/gu, " ").split(" ").filter(Boolean);
  const initials = words
    .slice(0, 2)
    .map((word) => [...word][0])
    .join("")
    .toUpperCase();
  return initials || "?";
}

// The same name always gets the same hue.
export function monogramHue(name: string): number {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = (h * 31 + name.charCodeAt(i)) % 360;
  return h;
}

// The store's icon; the monogram while there is none or it fails to load.
export function AppIcon({ name, size = 28, imageUrl }: { name: string; size?: number; imageUrl?: string | null }) {
  const [failed, setFailed] = useState<string | null>(null);
  if (imageUrl && failed !== imageUrl) {
    return <img className="appIcon" src={imageUrl} alt="" width={size} height={size} onError={() => setFailed(imageUrl)} />;
  }
  return (
    <span
      className="mono"
      aria-hidden="true"
      data-initials={monogram(name)}
      style={{
        width: size,
        height: size,
        fontSize: size * 0.4,
        background: `hsl(${monogramHue(name)}, 22%, 38%)`,
      }}
    />
  );
}
