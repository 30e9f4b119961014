#pragma once

// A count as the declared records carry it, in 32 bits: a larger count
// reads as the largest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace engine {

inline std::uint32_t saturated_u32(std::size_t count) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace engine
