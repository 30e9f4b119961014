#pragma once

#include <cstdint>
#include <optional>

#include "netkit/headers.h"

namespace netkit {

// The whole seconds of the first Retry-After header, when it holds a plain
// non-negative number ("+" allowed, surrounding white space ignored). An
// HTTP date, a negative number or anything else gives nothing.
std::optional<std::uint64_t> parse_retry_after(const Headers& headers);

}  // namespace netkit
