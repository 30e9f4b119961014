// App Store Connect report segments on any bytes: unpacked (gzip or plain)
// line by line and folded as the engagement and download tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console-apple/report_segment.h"
#include "console-apple/report_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  console_apple::AnalyticsAccumulator sums(1000);
  console_apple::ReportFold engagement(sums, console_apple::ReportKind::Engagement);
  console_apple::ReportFold downloads(sums, console_apple::ReportKind::Downloads);
  (void)console_apple::read_report_segment(bytes, std::size_t{4} << 20, [&](std::string_view line) {
    engagement.add_line(line);
    downloads.add_line(line);
  });
  (void)sums.rows();
  return 0;
}
