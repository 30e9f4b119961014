// The Play details and search page readers on any page text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store-google/details_page.h"
#include "store-google/search_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  (void)store_google::parse_play_details_page(page, "com.example.app");
  (void)store_google::parse_play_search_page(page);
  return 0;
}
