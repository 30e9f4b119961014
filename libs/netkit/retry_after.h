#pragma once

// The delays and quotas servers announce in headers: Retry-After and the
// "ratelimit-*" fields. One reading for every client: the first header of
// the name (case-insensitive), trimmed of blanks and tabs, and nothing when
// it holds a byte outside visible ASCII other than tab.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "netkit/headers.h"

namespace netkit {

// The whole seconds of the first Retry-After header, when it holds a plain
// non-negative number ("+" allowed). An HTTP date, a negative number or
// anything else gives nothing.
std::optional<std::uint64_t> parse_retry_after(const Headers& headers);

// The header's value read as a count of seconds ("30", "0.5", "2e1"); none
// when absent or not a plain non-negative number (an HTTP date, say).
// Values past the longest duration saturate: every use caps them far below.
std::optional<std::chrono::nanoseconds> header_seconds(const Headers& headers,
                                                       std::string_view name);

// The header's value as a plain unsigned count ("+" allowed) that fits 64
// bits; none when absent or unreadable.
std::optional<std::uint64_t> header_count(const Headers& headers, std::string_view name);

}  // namespace netkit
