#pragma once

// Header lists and the checks every header passes before it reaches the
// transport (libcurl would send a CR or LF inside a value as is).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace netkit {

using Header = std::pair<std::string, std::string>;
using Headers = std::vector<Header>;

// Nothing when `name` is a valid header name (an HTTP token), else the
// reason.
std::optional<std::string> check_header_name(std::string_view name);

// Nothing when `value` is a valid header value (no control character but
// tab, no DEL), else the reason.
std::optional<std::string> check_header_value(std::string_view value);

// Both checks in the wording of request errors: "bad header name '{}': {}"
// or "bad header value for '{}': {}". The value is never echoed: it may be a
// credential.
std::optional<std::string> check_header(const Header& header);

bool header_name_equals(std::string_view a, std::string_view b);

// The value of the first header named `name` (any letter case).
std::optional<std::string_view> find_header(const Headers& headers, std::string_view name);

}  // namespace netkit
