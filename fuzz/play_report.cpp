// Play Console store-performance reports on any bytes: decoded from UTF-16
// or UTF-8, then read as the report's CSV.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console-google/reports.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto text = console_google::decode_report_text(bytes);
  if (!text) return 0;
  using namespace std::chrono;
  (void)console_google::parse_store_performance_csv(*text, 2000y / January / 1,
                                                    2099y / December / 31);
  return 0;
}
