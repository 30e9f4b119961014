// The product's site, the stores and consoles, the advertising platforms,
// and the sites the AI set-up points to. Subdomains of each count too.
export const allowedLinkHosts = [
  "vantorium.app",
  "apps.apple.com",
  "play.google.com",
  "appstoreconnect.apple.com",
  "console.cloud.google.com",
  "ads.google.com",
  "searchads.apple.com",
  "ads.apple.com",
  "claude.ai",
  "docs.anthropic.com",
  "openai.com",
  "github.com",
  "ollama.com",
  "opencode.ai",
  "nodejs.org",
  "cursor.com",
] as const;

export function isAllowedLink(text: string): boolean {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  if (url.protocol !== "https:" || url.username !== "" || url.password !== "") return false;
  const host = url.hostname.toLowerCase();
  return allowedLinkHosts.some((allowed) => host === allowed || host.endsWith(`.${allowed}`));
}
