#include "engine/api/record_fields.h"

namespace engine::api {

nlohmann::json write_fields(std::span<const Field> fields, const void* record) {
  nlohmann::json object = nlohmann::json::object();
  for (const Field& field : fields) {
    if (field.write != nullptr) field.write(object, field.name, record);
  }
  return object;
}

}  // namespace engine::api
