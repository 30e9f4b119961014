// What a user types to name an app, read as an App Store and as a Google
// Play reference, and as a Play details link.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/store/store_link.h"
#include "store-google/play_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)engine::parse_store_link(quor_core::Store::Apple, text);
  (void)engine::parse_store_link(quor_core::Store::Google, text);
  (void)store_google::parse_play_link(text);
  (void)store_google::looks_like_package_name(text);
  return 0;
}
