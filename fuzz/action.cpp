// The action reader on any JSON text: an action, tagged or in array form,
// or an error text; both of its entry points (the strict reader's tree and
// a nlohmann value) and the bridge's by-tag form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "quor-core/json/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto document = quor_core::json::parse(text);
  if (!document) return 0;
  (void)engine::api::read_action(document->root());
  const auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return 0;
  (void)engine::api::read_action(value);
  if (value.is_object() && value.contains("type") && value["type"].is_string()) {
    (void)engine::api::read_action_fields(value["type"].get<std::string>(), value);
  }
  return 0;
}
