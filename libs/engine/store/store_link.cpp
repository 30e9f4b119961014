#include "engine/store/store_link.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "netkit/url.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "store-apple/apple_store_error.h"
#include "store-google/play_error.h"
#include "store-google/play_link.h"

namespace engine {
namespace {

// Whole host names: a suffix match would accept look-alike hosts.
constexpr std::array<std::string_view, 2> kAppStoreHosts = {"apps.apple.com", "itunes.apple.com"};

// True when the text starts with "scheme:"; without one a URL reader has
// no base to resolve it against.
bool has_scheme(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || !quor_core::is_ascii_letter(text[0]))
    return false;
  return std::all_of(text.begin(), text.begin() + colon, [](char c) {
    return quor_core::is_ascii_letter(c) || quor_core::is_ascii_digit(c) || c == '+' || c == '-' ||
           c == '.';
  });
}

ApiError apple_link_error(std::string_view trimmed, std::string_view reason) {
  auto error =
      store_apple::AppleStoreError::invalid_input(fmt::format("'{}': {}", trimmed, reason));
  return ApiError::invalid_input(error.message());
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The digits of the first path segment "id<digits>", as written in the URL.
std::optional<std::string> id_from_path(const std::vector<std::string_view>& segments) {
  for (std::string_view segment : segments) {
    if (segment.size() > 2 && segment.starts_with("id") &&
        quor_core::is_ascii_digits(segment.substr(2))) {
      return std::string(segment.substr(2));
    }
  }
  return std::nullopt;
}

// The first decoded "id" pair whose value is all digits; others are skipped.
std::optional<std::string> id_from_query(std::string_view query) {
  for (std::string_view piece : split(query, '&')) {
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    const std::string_view raw_value =
        eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    if (netkit::form_urldecode(piece.substr(0, eq)) != "id") continue;
    std::string value = netkit::form_urldecode(raw_value);
    if (quor_core::is_ascii_digits(value)) return value;
  }
  return std::nullopt;
}

std::expected<StoreLink, ApiError> parse_apple_link(std::string_view text) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  if (quor_core::is_ascii_digits(trimmed)) return StoreLink{std::string(trimmed), std::nullopt};
  if (!has_scheme(trimmed))
    return std::unexpected(apple_link_error(trimmed, "relative URL without a base"));
  auto url = netkit::parse_url(trimmed);
  if (!url) return std::unexpected(apple_link_error(trimmed, url.error()));
  const std::string host = quor_core::ascii_lower(url->host);
  if (std::find(kAppStoreHosts.begin(), kAppStoreHosts.end(), host) == kAppStoreHosts.end()) {
    return std::unexpected(apple_link_error(trimmed, "not an App Store link"));
  }
  std::vector<std::string_view> segments;
  if (std::string_view path = url->path; path.starts_with('/'))
    segments = split(path.substr(1), '/');
  std::optional<std::string> id = id_from_path(segments);
  if (!id && !url->query.empty()) id = id_from_query(url->query);
  if (!id) return std::unexpected(apple_link_error(trimmed, "no app id in link"));
  std::optional<std::string> country;
  if (!segments.empty()) country = quor_core::normalize_country_code(segments[0]);
  return StoreLink{*std::move(id), std::move(country)};
}

std::expected<StoreLink, ApiError> parse_google_link(std::string_view text) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  if (store_google::looks_like_package_name(trimmed)) {
    return StoreLink{std::string(trimmed), std::nullopt};
  }
  auto link = store_google::parse_play_link(text);
  if (!link) return std::unexpected(ApiError::invalid_input(link.error().message()));
  return StoreLink{std::move(link->package), std::move(link->country)};
}

}  // namespace

std::expected<StoreLink, ApiError> parse_store_link(quor_core::Store store, std::string_view text) {
  return store == quor_core::Store::Apple ? parse_apple_link(text) : parse_google_link(text);
}

}  // namespace engine
