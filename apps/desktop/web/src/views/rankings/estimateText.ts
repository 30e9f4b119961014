// "12 store requests, about 27 s" for a check estimate.
export function estimateText(requests: number, etaSeconds: number): string {
  const count = `${requests} store ${requests === 1 ? "request" : "requests"}`;
  const time = etaSeconds < 60 ? `about ${Math.max(1, Math.round(etaSeconds))} s` : `about ${Math.round(etaSeconds / 60)} min`;
  return `${count}, ${time}`;
}
