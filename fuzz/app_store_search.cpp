// The App Store's search answers on any body: the search web service's
// page and the iTunes search and lookup results.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store-apple/itunes_results.h"
#include "store-apple/search_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  (void)store_apple::parse_app_store_search(body);
  (void)store_apple::parse_itunes_results(body);
  return 0;
}
