import type { Store } from "../api/types";

// Small marks for the two stores: the App Store's "A" and Google Play's
// triangle, drawn in the text colour.
export function StoreLogo({ store, size = 14 }: { store: Store; size?: number }) {
  return store === "apple" ? (
    <svg width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <rect x="0.5" y="0.5" width="15" height="15" rx="4" fill="none" stroke="currentColor" />
      <path d="M5 11.5 8 4.5l3 7M6 9h4" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  ) : (
    <svg width={size} height={size} viewBox="0 0 16 16" aria-hidden="true">
      <path d="M3.5 2.2v11.6c0 .5.5.8.9.5l9.3-5.8c.4-.2.4-.8 0-1L4.4 1.7c-.4-.3-.9 0-.9.5Z" fill="none" stroke="currentColor" strokeWidth="1.3" strokeLinejoin="round" />
      <path d="M3.8 2 10 8l-6.2 6" fill="none" stroke="currentColor" strokeWidth="1.1" />
    </svg>
  );
}
