/*
 * Validates header names and values before they are sent, and compares header names ignoring ASCII
 * case. check_header runs the name check first, then the value check. It wraps whichever reason it
 * gets in a message that names the header but never quotes its value. find_header and
 * header_name_equals provide the case-insensitive lookup the transport uses when it merges default
 * headers.
 */
#include "netkit/headers.h"

#include <algorithm>
#include <string>

#include "quor-core/text/ascii.h"

namespace netkit {
namespace {

// The token set is letters, digits and these fifteen symbols. Space, colon, quotes and separators
// fail, so "X Trace" and "Host:" are rejected.
bool is_token_char(unsigned char c) {
  if (quor_core::is_ascii_alnum(static_cast<char>(c))) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_value_char(unsigned char c) {
  // Bytes from 0x80 up pass, so UTF-8 text is accepted. CR, LF and NUL all lie below 0x20 and
  // fail.
  return c == '\t' || (c >= 0x20 && c != 0x7F);
}

}  // namespace

std::optional<std::string> check_header_name(std::string_view name) {
  // An empty name fails, while an empty value passes check_header_value.
  const bool valid = !name.empty() && std::ranges::all_of(name, [](char c) {
    return is_token_char(static_cast<unsigned char>(c));
  });
  if (valid) return std::nullopt;
  return "invalid HTTP header name";
}

std::optional<std::string> check_header_value(std::string_view value) {
  const bool valid = std::ranges::all_of(
      value, [](char c) { return is_value_char(static_cast<unsigned char>(c)); });
  if (valid) return std::nullopt;
  return "failed to parse header value";
}

std::optional<std::string> check_header(const Header& header) {
  const auto& [name, value] = header;
  if (auto reason = check_header_name(name)) {
    return "bad header name '" + name + "': " + *reason;
  }
  if (auto reason = check_header_value(value)) {
    return "bad header value for '" + name + "': " + *reason;
  }
  return std::nullopt;
}

bool header_name_equals(std::string_view a, std::string_view b) {
  return quor_core::equals_ignoring_ascii_case(a, b);
}

std::optional<std::string_view> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // Only the first match is returned; a later duplicate name is never seen.
    if (header_name_equals(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace netkit
