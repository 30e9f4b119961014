/*
 * Turns records into JSON through their field tables and puts an ordered object's keys into byte
 * order. write_fields_in_order runs each field's writer in table order; write_fields converts that
 * result to nlohmann::json, whose object map sorts the keys. in_byte_order gives the same key
 * order by rearranging the ordered form in place, at every depth, without building a map per
 * object. The shared writers for ids and times live here too.
 */
#include "engine/api/record_fields.h"

#include <algorithm>
#include <string>
#include <vector>

namespace engine::api {
namespace {

// A sorted object is returned untouched, so the common case costs no copy.
bool keys_by_byte(const nlohmann::ordered_json::object_t& object) {
  return std::is_sorted(object.begin(), object.end(),
                        [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace

nlohmann::ordered_json in_byte_order(nlohmann::ordered_json&& value) {
  if (value.is_array()) {
    // An array keeps its element order; only the objects inside it are reordered.
    for (auto& each : value) each = in_byte_order(std::move(each));
    return std::move(value);
  }
  if (!value.is_object()) return std::move(value);
  auto& object = value.get_ref<nlohmann::ordered_json::object_t&>();
  // Children go first, so every nested object is already in byte order when this object's own keys
  // are looked at.
  for (auto& [key, each] : object) each = in_byte_order(std::move(each));
  if (keys_by_byte(object)) return std::move(value);
  // Indices are sorted instead of the pairs; items is indexed like an array, and each key is
  // compared through it.
  std::vector<std::size_t> order(object.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto items = object.begin();
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return items[a].first < items[b].first; });
  nlohmann::ordered_json sorted = nlohmann::ordered_json::object();
  auto& target = sorted.get_ref<nlohmann::ordered_json::object_t&>();
  target.reserve(order.size());
  // The values are moved out of the old object into the new one; the old object is dropped once
  // sorted is returned.
  for (std::size_t i : order) target.emplace_back(items[i].first, std::move(items[i].second));
  return sorted;
}

// nlohmann::json keeps object keys in a sorted map, so this conversion alone gives the byte order.
nlohmann::json write_fields(std::span<const Field> fields, const void* record) {
  return nlohmann::json(write_fields_in_order(fields, record));
}

nlohmann::ordered_json write_fields_in_order(std::span<const Field> fields, const void* record) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const Field& field : fields) {
    // A field with no writer is skipped without a word; every_field_written lets a table be
    // checked for that at compile time.
    if (field.write != nullptr) field.write(object, field.name, record);
  }
  return object;
}

nlohmann::ordered_json id_text(const std::int64_t& id) {
  // For example, the id 42 is written as "42".
  return std::to_string(id);
}

nlohmann::ordered_json time_text(const std::optional<quor_core::TimePoint>& at) {
  return at ? nlohmann::ordered_json(quor_core::rfc3339_seconds(*at)) : nullptr;
}

}  // namespace engine::api
