// The Play page's data-block reader on any page text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store-google/page_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  (void)store_google::extract_data_blocks(page, "fuzz page");
  return 0;
}
