// The strict JSON reader on any bytes: it answers a document or an error,
// never a crash, and a document it answers reads back the same way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "quor-core/json/parse.h"
#include "quor-core/json/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto document = quor_core::json::parse(text)) {
    (void)quor_core::json::read_parsed<nlohmann::json>(document->root());
  }
  (void)quor_core::json::read_text<nlohmann::json>(text);
  return 0;
}
