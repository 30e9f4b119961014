/*
 * Builds secret reference ids: a prefix, a dot and twelve bytes as 24 lower-case hex digits. The
 * bytes come from the platform random source, then /dev/urandom, then the clock, each tried only
 * when the one before it failed.
 */
#include "engine/base/prefixed_id.h"

#include <array>
#include <chrono>
#include <fstream>

#include "platform/random.h"

namespace engine {
namespace {

constexpr std::size_t kIdBytes = 12;
using IdBytes = std::array<std::uint8_t, kIdBytes>;

bool fill_from_urandom(IdBytes& bytes) {
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  urandom.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  // A short read, or a file that could not be opened, counts as failure so the caller falls back
  // to the clock.
  return urandom.gcount() == static_cast<std::streamsize>(bytes.size());
}

// Nanoseconds since the epoch (0 before 1970) in the first 8 bytes, least
// significant first; the last 4 stay zero.
void fill_from_time(IdBytes& bytes) {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  auto value = static_cast<std::uint64_t>(nanos < 0 ? 0 : nanos);
  bytes.fill(0);
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::string encode_hex_into(std::span<const std::uint8_t> bytes, std::string_view digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // For example, byte 0x3f gives digits[3] then digits[15], which is "3f" with the lower-case
    // table.
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0f]);
  }
  return out;
}

std::string new_prefixed_id(std::string_view prefix) {
  IdBytes bytes{};
  if (!platform::fill_random(bytes) && !fill_from_urandom(bytes)) fill_from_time(bytes);
  std::string id(prefix);
  id += '.';
  id += encode_hex_into(bytes, kLowerHexDigits);
  return id;
}

}  // namespace engine
