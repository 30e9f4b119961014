/*
 * Decodes strict base64 group by group: each 4-character group is packed into 24 bits through
 * kValues, and the bytes are taken from its top.
 */
#include "shell/host/base64.h"

#include <array>
#include <cstdint>

namespace vantorium_desktop_lib {
namespace {

// Every byte that is not in the alphabet maps to -1, and each alphabet character maps to its 6-bit
// value.
constexpr std::array<std::int8_t, 256> kValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return values;
}();

}  // namespace

std::optional<std::string> decode_base64_strict(std::string_view text) {
  // An empty text passes and decodes to an empty string.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    std::size_t pads = 0;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text[at + i];
      if (c == '=') {
        // Padding only at the end of the last group, and at most two.
        if (!last || i < 2) return std::nullopt;
        ++pads;
        // Padding shifts in zero bits, so the group still holds 24 bits and the bytes sit in the
        // same positions.
        group <<= 6;
        continue;
      }
      if (pads > 0) return std::nullopt;
      const std::int8_t value = kValues[static_cast<unsigned char>(c)];
      if (value < 0) return std::nullopt;
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    // The bits the padding leaves over must be zero.
    if ((pads == 1 && (group & 0xFF) != 0) || (pads == 2 && (group & 0xFFFF) != 0)) {
      return std::nullopt;
    }
    out += static_cast<char>((group >> 16) & 0xFF);
    if (pads < 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (pads < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

}  // namespace vantorium_desktop_lib
