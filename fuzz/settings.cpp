// The settings reader on any stored text, as the settings storage reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/settings/settings.h"
#include "quor-core/json/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = quor_core::json::read_text<nlohmann::json>(text);
  if (!value) return 0;
  if (const auto settings = engine::settings::Settings::from_value(*value)) {
    (void)settings->to_value();
  }
  return 0;
}
