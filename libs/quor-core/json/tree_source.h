#pragma once

// Values read from a tree that was parsed before (an already parsed value
// seen through from_parsed, or a buffered part of one). Errors carry no
// position. The rules are those of a value buffered whole before it is
// read: an enumeration may be {"name": {}} as well as {"name": null}, and an
// array with more elements than a record has fields fails with "invalid
// length N, expected M elements in sequence".
#include <vector>

#include "quor-core/json/source.h"

namespace quor_core::json {

class TreeSource final : public Source {
 public:
  explicit TreeSource(ValueRef root) : current_(root) {}

  std::expected<Kind, JsonError> peek() override;
  std::expected<Scalar, JsonError> take_scalar() override;
  JsonError error(std::string text) override;
  std::expected<void, JsonError> enter_array() override;
  std::expected<bool, JsonError> next_element() override;
  std::expected<void, JsonError> leave_array() override;
  std::expected<void, JsonError> enter_object() override;
  std::expected<bool, JsonError> next_key(std::string_view& key) override;
  std::expected<void, JsonError> enter_value() override;
  std::expected<void, JsonError> leave_object() override;
  JsonError record_error(Kind container, std::string text) override;
  std::expected<void, JsonError> skip_value() override;
  std::expected<void, JsonError> take_any(nlohmann::json& out) override;
  std::expected<std::size_t, JsonError> take_variant(
      std::span<const std::string_view> names) override;

 private:
  struct Frame {
    ValueRef::Children<ValueRef>::iterator next, end;  // elements; keys and values
    std::size_t taken = 0;
  };
  std::expected<void, JsonError> enter();

  ValueRef current_;  // the value to read next
  std::vector<Frame> frames_;
};

}  // namespace quor_core::json
