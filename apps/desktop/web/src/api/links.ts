// The product's site, the stores and consoles, the advertising platforms,
// and the sites the AI set-up points to. Subdomains of each count too.
// The list is the shell's own (open_external checks links against it),
// written out by the build.
import linkHosts from "@generated/link-hosts.json";
export const allowedLinkHosts: readonly string[] = linkHosts;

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
