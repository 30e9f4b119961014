#include "engine/ascii_case.h"

#include <cstddef>
#include <cstdint>

namespace engine {
namespace {

constexpr std::size_t kBlock = 16;

inline std::uint8_t fold(char c) {
  auto byte = static_cast<std::uint8_t>(c);
  // Bytes "A" (65) to "Z" (90) get the lower-case bit; the subtraction
  // wraps for every other byte.
  return static_cast<std::uint8_t>(byte - 65) <= 25 ? byte | 32 : byte;
}

// One block, folded and compared without early exit so it vectorises.
inline bool block_equal(const char* a, const char* b) {
  std::uint8_t diff = 0;
  for (std::size_t i = 0; i < kBlock; ++i) diff |= fold(a[i]) ^ fold(b[i]);
  return diff == 0;
}

}  // namespace

bool eq_ignore_ascii_case_simd(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n < kBlock) {
    for (std::size_t i = 0; i < n; ++i) {
      if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
  }
  for (std::size_t at = 0; at + kBlock <= n; at += kBlock) {
    if (!block_equal(a.data() + at, b.data() + at)) return false;
  }
  // The last block overlaps the one before when n is no multiple of 16.
  return n % kBlock == 0 || block_equal(a.data() + n - kBlock, b.data() + n - kBlock);
}

}  // namespace engine
