// The App Store product page reader on any page text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store-apple/product_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  (void)store_apple::parse_app_store_page(html, "1234567890", "en-us");
  return 0;
}
