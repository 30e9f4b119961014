#pragma once

// The delays and quotas the advertising platforms announce in headers.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "netkit/headers.h"

namespace popularity::http {

// The header's value read as a count of seconds ("30", "0.5", "2e1"); none
// when absent, not a plain non-negative number (an HTTP date, say), or
// holding anything but visible ASCII and tabs. Values past the longest
// duration saturate: every use caps them far below.
std::optional<std::chrono::nanoseconds> header_seconds(const netkit::Headers& headers,
                                                       std::string_view name);

// "ratelimit-remaining" as an unsigned 32-bit count ("+" allowed); none when
// absent or unreadable.
std::optional<std::uint32_t> remaining_quota(const netkit::Headers& headers);

}  // namespace popularity::http
