import { countOf } from "../../format/text";

// "12 store requests, about 27 s" for a check estimate.
export function estimateText(requests: number, etaSeconds: number): string {
  const count = countOf(requests, "store request");
  const time = etaSeconds < 60 ? `about ${Math.max(1, Math.round(etaSeconds))} s` : `about ${Math.round(etaSeconds / 60)} min`;
  return `${count}, ${time}`;
}
