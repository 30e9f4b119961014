#include "engine/api/record_fields.h"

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

}  // namespace engine::api
