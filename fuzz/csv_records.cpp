// The CSV reader that users' files go through, on any text, with the
// delimiter it judges from the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quor-core/csv_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quor_core::CsvRecords records(text, quor_core::sniff_csv_delimiter(text));
  while (records.next()) {
  }
  return 0;
}
