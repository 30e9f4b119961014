/*
 * Recognises Play app references in user text. parse_play_link trims the text, parses it as a URL
 * and checks that it points at the details page in web or market form. It then pulls the id, gl
 * and hl query values through link_query_value and checks the id with looks_like_package_name.
 */
#include "store-google/play_link.h"

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "store-google/play_config.h"

namespace store_google {
namespace {

constexpr std::string_view kDetailsPath = "/store/apps/details";

bool is_package_char(char c) {
  return quor_core::is_ascii_alnum(c) || c == '_';
}

bool is_details_location(const netkit::Url& url) {
  if (url.scheme == "http" || url.scheme == "https") {
    // Trailing slashes are dropped, so "/store/apps/details/" matches too.
    std::string_view path = url.path;
    while (path.ends_with('/')) path.remove_suffix(1);
    // Host names compare without regard to ASCII case, as URL parsing
    // lower-cases them.
    return quor_core::equals_ignoring_ascii_case(url.host, kPlayWebHost) && path == kDetailsPath;
  }
  return url.scheme == "market" && quor_core::equals_ignoring_ascii_case(url.host, "details");
}

}  // namespace

bool looks_like_package_name(std::string_view text) {
  // No dot means a single part, so "example" fails.
  if (text.find('.') == std::string_view::npos) return false;
  bool part_empty = true;
  for (const char c : text) {
    if (c == '.') {
      // An empty part fails, as in ".a" or "a..b"; the final check catches a trailing dot as in
      // "a.".
      if (part_empty) return false;
      part_empty = true;
    } else if (is_package_char(c)) {
      part_empty = false;
    } else {
      return false;
    }
  }
  return !part_empty;
}

std::expected<PlayLink, PlayError> parse_play_link(std::string_view text) {
  // The error keeps the untrimmed text.
  const auto invalid = [text] { return std::unexpected(PlayError::InvalidUrl{std::string(text)}); };
  const auto url = netkit::parse_url(quor_core::utf8::trim_white_space(text));
  if (!url || !is_details_location(*url)) return invalid();
  auto package = link_query_value(*url, "id");
  if (!package || !looks_like_package_name(*package)) return invalid();
  PlayLink link{*std::move(package), link_query_value(*url, "gl"), link_query_value(*url, "hl")};
  // Only the country is lower-cased; the language stays as given.
  if (link.country) link.country = quor_core::ascii_lower(*link.country);
  return link;
}

std::optional<std::string> link_query_value(const netkit::Url& url, std::string_view name) {
  std::string_view query = url.query;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // Names are compared after decoding, so "i%64=x" counts as id.
    if (netkit::form_urldecode(pair.substr(0, eq)) != name) continue;
    const std::string value =
        eq == std::string_view::npos ? std::string() : netkit::form_urldecode(pair.substr(eq + 1));
    const std::string_view trimmed = quor_core::utf8::trim_white_space(value);
    // The first pair named `name` decides: "id=&id=a.b" gives nothing rather than "a.b", and a
    // bare "id" with no "=" is empty too.
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  }
  return std::nullopt;
}

}  // namespace store_google
