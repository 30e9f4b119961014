#pragma once

// App references met as text: Google Play details links and bare package
// names.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "netkit/url.h"
#include "store-google/play_error.h"

namespace store_google {

struct PlayLink {
  std::string package;
  std::optional<std::string> country;   // "gl", ASCII lower case, not checked further
  std::optional<std::string> language;  // "hl", as given
};

// Dot-separated non-empty parts of ASCII letters, digits and "_", at least
// two parts: "com.example.app".
bool looks_like_package_name(std::string_view text);

// Reads an https or http details link of the Play web host, or the
// market://details form. Any other text fails with InvalidUrl carrying the
// text as given.
std::expected<PlayLink, PlayError> parse_play_link(std::string_view text);

// The decoded, trimmed value of the first query pair named `name`; nothing
// when there is none or that first value is empty.
std::optional<std::string> link_query_value(const netkit::Url& url, std::string_view name);

}  // namespace store_google
