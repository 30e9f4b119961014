// App Store Connect report segments on any bytes: unpacked (gzip or plain),
// then read as the engagement and download tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console-apple/report_segment.h"
#include "console-apple/report_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = console_apple::unpack_report_segment(
      std::string(reinterpret_cast<const char*>(data), size), std::size_t{4} << 20);
  if (!text) return 0;
  for (const auto& row : console_apple::read_asc_report_table(*text)) {
    (void)console_apple::read_asc_report_fields(row);
  }
  console_apple::AnalyticsAccumulator sums;
  console_apple::add_asc_engagement_rows(sums, *text);
  console_apple::add_asc_download_rows(sums, *text);
  (void)sums.rows();
  return 0;
}
