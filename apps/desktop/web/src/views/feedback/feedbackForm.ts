// The feedback dialog's rules, apart from the dialog.

export const maxScreenshotBytes = 5 * 1024 * 1024;

export function messageError(message: string): string | null {
  return message.trim().length < 5 ? "Add a few words so we can act on it." : null;
}

// Text without spaces or at signs, one at sign, and a domain holding a dot
// with something on each side.
export function emailError(email: string): string | null {
  const trimmed = email.trim();
  if (trimmed === "") return null;
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(trimmed)
    ? null
    : "That email address looks incomplete.";
}

export function screenshotFileError(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith("image/")) return "Pick an image file (PNG or JPEG).";
  if (file.size > maxScreenshotBytes) return "Keep screenshots under 5 MB.";
  return null;
}

// Edges in percent of the image's width and height.
export type CropBox = { left: number; top: number; right: number; bottom: number };
export const fullBox: CropBox = { left: 0, top: 0, right: 100, bottom: 100 };

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

// At least 5 points wide and high, every edge within the image.
export function normaliseBox(box: CropBox): CropBox {
  const left = clamp(Math.min(box.left, box.right), 0, 95);
  const top = clamp(Math.min(box.top, box.bottom), 0, 95);
  return {
    left,
    top,
    right: clamp(Math.max(box.left, box.right), left + 5, 100),
    bottom: clamp(Math.max(box.top, box.bottom), top + 5, 100),
  };
}

export const isFullBox = (box: CropBox) => box.left <= 0 && box.top <= 0 && box.right >= 100 && box.bottom >= 100;

// The pixel rectangle of `box` on an image of the given natural size.
export function cropRect(box: CropBox, width: number, height: number) {
  const x = Math.round((box.left / 100) * width);
  const y = Math.round((box.top / 100) * height);
  return {
    x,
    y,
    width: Math.max(1, Math.round((box.right / 100) * width) - x),
    height: Math.max(1, Math.round((box.bottom / 100) * height) - y),
  };
}
