#include "engine/api/record_fields.h"

#include <string>

namespace engine::api {

nlohmann::json write_fields(std::span<const Field> fields, const void* record) {
  return nlohmann::json(write_fields_in_order(fields, record));
}

nlohmann::ordered_json write_fields_in_order(std::span<const Field> fields, const void* record) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const Field& field : fields) {
    if (field.write != nullptr) field.write(object, field.name, record);
  }
  return object;
}

nlohmann::ordered_json id_text(const std::int64_t& id) {
  return std::to_string(id);
}

nlohmann::ordered_json time_text(const std::optional<quor_core::TimePoint>& at) {
  return at ? nlohmann::ordered_json(quor_core::rfc3339_seconds(*at)) : nullptr;
}

}  // namespace engine::api
