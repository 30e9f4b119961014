#include "engine/ipc/token.h"

#include <array>
#include <cstdint>

#include "engine/base/prefixed_id.h"
#include "platform/random.h"
#include "quor-core/try.h"

namespace engine::ipc {

std::expected<std::string, platform::OsError> new_token() {
  std::array<std::uint8_t, 32> bytes{};
  TRY(platform::fill_random(bytes));
  return encode_hex_into(bytes, kLowerHexDigits);
}

bool token_matches(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  // Every difference is folded in before anything is decided; volatile keeps
  // the compiler from ending the loop early.
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    difference = difference | static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace engine::ipc
