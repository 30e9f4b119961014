#pragma once

// What of a store's app card may reach the page. Every image the page loads
// and every store link it opens passes sanitize_icon_url first: cards come
// from store pages and stored search results, which are outside input.
#include <optional>
#include <string>
#include <string_view>

#include "quor-core/app_summary.h"

namespace engine {

// The URL in its normal form ("https://", the host in lower case, "/" for
// an empty path; path, query and fragment as given), or nothing unless it
// is a plain https URL on a store host: no user name or password, no port
// (not even 443), a domain name rather than an IP address. The reader is
// stricter than a browser's: a text that a browser would first clean up
// (white space, backslashes, dot segments, characters it would escape) is
// refused, so the text returned is exactly what the page loads.
std::optional<std::string> sanitize_icon_url(std::string_view text);

// The stores' page and image domains and their subdomains: apple.com,
// google.com, mzstatic.com, gstatic.com, googleusercontent.com. Letter
// case is ignored.
bool is_allowed_store_host(std::string_view host);

// The card with its icon and store URLs through sanitize_icon_url; a
// refused one becomes absent.
quor_core::AppSummary from_store_app(quor_core::AppSummary app);

}  // namespace engine
