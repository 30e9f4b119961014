#include "engine/api/record_fields.h"

namespace engine::api {

nlohmann::json write_fields(std::span<const Field> fields, const void* record) {
  nlohmann::json object = nlohmann::json::object();
  for (const Field& field : fields) {
    if (field.write != nullptr) field.write(object, field.name, record);
  }
  return object;
}

nlohmann::ordered_json write_fields_in_order(std::span<const Field> fields, const void* record) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const Field& field : fields) {
    if (field.write == nullptr) continue;
    // A field writes its one key, or none when it is left out. (An object
    // inside the value comes out with its keys by byte.)
    nlohmann::json one = nlohmann::json::object();
    field.write(one, field.name, record);
    for (auto it = one.begin(); it != one.end(); ++it)
      object[it.key()] = nlohmann::ordered_json(*it);
  }
  return object;
}

}  // namespace engine::api
