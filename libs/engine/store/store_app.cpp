#include "engine/store/store_app.h"

#include <algorithm>
#include <array>

#include "quor-core/text/ascii.h"

namespace engine {
namespace {

constexpr std::string_view kScheme = "https://";

// In the order in which they are checked.
constexpr std::array<std::string_view, 5> kStoreDomains = {
    "apple.com", "google.com", "mzstatic.com", "gstatic.com", "googleusercontent.com"};

bool is_host_char(char c) {
  return quor_core::is_ascii_digit(c) || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
}

// A browser reads a host whose last label is a number ("1", "0x1f") as an
// IPv4 address.
bool is_number_label(std::string_view label) {
  if (label.size() > 2 && label[0] == '0' && label[1] == 'x') {
    return std::all_of(label.begin() + 2, label.end(), quor_core::is_ascii_hex_digit);
  }
  return std::all_of(label.begin(), label.end(), quor_core::is_ascii_digit);
}

// A lower-case domain name: letters, digits and hyphens in non-empty
// labels of at most 63 characters. This refuses user info ("@"), a port
// (":"), IPv6 literals ("[") and escapes ("%") along the way.
bool is_domain_name(std::string_view host) {
  if (host.empty() || host.size() > 253 || !std::all_of(host.begin(), host.end(), is_host_char)) {
    return false;
  }
  std::size_t start = 0;
  std::string_view label;
  while (start <= host.size()) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63) return false;
    start = dot + 1;
  }
  return !is_number_label(label);
}

// Characters a browser keeps as they are in a path, query or fragment.
bool is_plain_url_char(char c) {
  constexpr std::string_view kMarks = "-._~!$&()*+,;=:@/?#";
  return quor_core::is_ascii_digit(c) || quor_core::is_ascii_letter(c) ||
         kMarks.find(c) != std::string_view::npos;
}

// "." and ".." (also escaped) segments would be resolved by the browser.
bool is_dot_segment(std::string_view segment) {
  const std::string s = quor_core::ascii_lower(segment);
  return s == "." || s == ".." || s == "%2e" || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

// The part after the host: plain characters and well-formed escapes only,
// no dot segments in the path.
bool is_plain_tail(std::string_view tail) {
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] == '%') {
      if (i + 2 >= tail.size() || !quor_core::is_ascii_hex_digit(tail[i + 1]) ||
          !quor_core::is_ascii_hex_digit(tail[i + 2])) {
        return false;
      }
      i += 2;
    } else if (!is_plain_url_char(tail[i])) {
      return false;
    }
  }
  const std::string_view path = tail.substr(0, tail.find_first_of("?#"));
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t slash = std::min(path.find('/', start + 1), path.size());
    if (is_dot_segment(path.substr(start + 1, slash - start - 1))) return false;
    start = slash;
  }
  return true;
}

}  // namespace

bool is_allowed_store_host(std::string_view host) {
  const std::string name = quor_core::ascii_lower(host);
  return std::any_of(kStoreDomains.begin(), kStoreDomains.end(), [&](std::string_view domain) {
    return name == domain || (name.size() > domain.size() && name.ends_with(domain) &&
                              name[name.size() - domain.size() - 1] == '.');
  });
}

std::optional<std::string> sanitize_icon_url(std::string_view text) {
  if (!quor_core::equals_ignoring_ascii_case(text.substr(0, kScheme.size()), kScheme)) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(kScheme.size());
  const std::size_t host_end = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string host = quor_core::ascii_lower(rest.substr(0, host_end));
  const std::string_view tail = rest.substr(host_end);
  if (!is_domain_name(host) || !is_allowed_store_host(host) || !is_plain_tail(tail)) {
    return std::nullopt;
  }
  std::string url = std::string(kScheme) + host;
  if (!tail.starts_with('/')) url += '/';
  url += tail;
  return url;
}

quor_core::AppSummary from_store_app(quor_core::AppSummary app) {
  if (app.icon_url) app.icon_url = sanitize_icon_url(*app.icon_url);
  if (app.store_url) app.store_url = sanitize_icon_url(*app.store_url);
  return app;
}

}  // namespace engine
