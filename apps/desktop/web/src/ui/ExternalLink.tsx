import type { AnchorHTMLAttributes, MouseEvent } from "react";
import { openLink } from "../api/links";

// A link that opens outside the window: the web view never navigates away.
export function ExternalLink({ href, onClick, children, ...rest }: AnchorHTMLAttributes<HTMLAnchorElement> & { href: string }) {
  return (
    <a
      {...rest}
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      onClick={(event: MouseEvent<HTMLAnchorElement>) => {
        onClick?.(event);
        event.preventDefault();
        openLink(href);
      }}
    >
      {children}
    </a>
  );
}
