#pragma once

// Any JSON value, held by value. The value lives behind a pointer so that
// records holding one need only <nlohmann/json_fwd.hpp>.
#include <expected>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/error.h"
#include "quor-core/json/source.h"

namespace engine::api {

class JsonValue {
 public:
  JsonValue();  // null
  explicit JsonValue(nlohmann::json value);
  JsonValue(const JsonValue& other);
  JsonValue& operator=(const JsonValue& other);
  // A moved-from value may only be assigned to or destroyed.
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue();

  const nlohmann::json& get() const { return *value_; }

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  std::unique_ptr<nlohmann::json> value_;
};

// The record reader's field reader of a JsonValue: the next value, whatever
// it is.
std::expected<JsonValue, quor_core::json::JsonError> read_json_value(
    quor_core::json::Source& source);

}  // namespace engine::api
