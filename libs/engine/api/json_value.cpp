/*
 * JsonValue owns its nlohmann value through a unique pointer. A copy makes a new heap value, a
 * move hands the pointer over, and equality compares the held values rather than the pointers.
 */
#include "engine/api/json_value.h"

#include <nlohmann/json.hpp>

#include "quor-core/json/values.h"
#include "quor-core/try.h"

namespace engine::api {

JsonValue::JsonValue() : value_(std::make_unique<nlohmann::json>()) {}

JsonValue::JsonValue(nlohmann::json value)
    : value_(std::make_unique<nlohmann::json>(std::move(value))) {}

JsonValue::JsonValue(const JsonValue& other)
    : value_(std::make_unique<nlohmann::json>(*other.value_)) {}

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) value_ = std::make_unique<nlohmann::json>(*other.value_);
  return *this;
}

// The defaulted moves leave the source's pointer empty, so get() or == on a moved-from value would
// dereference null.
JsonValue::JsonValue(JsonValue&& other) noexcept = default;
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept = default;
JsonValue::~JsonValue() = default;

bool operator==(const JsonValue& a, const JsonValue& b) {
  return *a.value_ == *b.value_;
}

std::expected<JsonValue, quor_core::json::JsonError> read_json_value(
    quor_core::json::Source& source) {
  // On a read error TRY returns it at once, and no JsonValue is built.
  nlohmann::json value;
  TRY(quor_core::json::read_any(source, value));
  return JsonValue(std::move(value));
}

}  // namespace engine::api
