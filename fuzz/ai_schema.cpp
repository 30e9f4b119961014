// The answer schema validator: any JSON text compiled as a schema, then
// validating that same value and a small fixed answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/schema/validator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const nlohmann::json answer = nlohmann::json::parse(
      R"({"title": "Sleep Sounds", "keywords": ["rain", "noise"], "count": 3, "ok": true})");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return 0;
  const auto validator = ai::schema::Validator::compile(value);
  if (!validator) return 0;
  (void)validator->validate(value, 20);
  (void)validator->validate(answer, 20);
  return 0;
}
