// The popularity import on any file text, for both stores.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "popularity/import/popularity_csv.h"
#include "quor-core/clock.h"

// Reads the same text twice: once as an App Store file for the "us" market, and once as a Google
// Play file with no market.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once and shared by every input, so each parse sees the same fixed time.
  static const quor_core::ManualClock clock(1'760'000'000'000);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)popularity::parse_popularity_csv(clock, text, quor_core::Store::Apple, "us");
  (void)popularity::parse_popularity_csv(clock, text, quor_core::Store::Google, std::nullopt);
  return 0;
}
