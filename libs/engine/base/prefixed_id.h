#pragma once

// Reference ids under which secrets are kept in the secret storage:
// "console.", "popularity." or "alerts.slack." followed by 24 lower-case
// hex digits from the OS random source.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kLowerHexDigits = "0123456789abcdef";

// Two characters from `digits` (16 of them) per byte, high nibble first.
std::string encode_hex_into(std::span<const std::uint8_t> bytes, std::string_view digits);

// `prefix`, ".", and 12 random bytes in lower-case hex. Should the random
// source fail, the bytes hold the time instead: ids stay unique, only less
// hard to guess, and they are references, not secrets.
std::string new_prefixed_id(std::string_view prefix);

}  // namespace engine
