/*
 * Reads a tree that was parsed before, through the Source interface. `current_` holds the value to
 * read next. Each entered array or object pushes a Frame of iterators over its children, and
 * next_element or next_key moves `current_` forward within the top frame, so calls must come in
 * the order enter, next…, leave. An object's children are walked as key, value, key, value. Errors
 * are plain messages with no position.
 */
#include "quor-core/json/tree_source.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "quor-core/json/describe.h"
#include "quor-core/json/parsed.h"

namespace quor_core::json {

std::expected<Kind, JsonError> TreeSource::peek() {
  return current_.kind();
}

std::expected<Scalar, JsonError> TreeSource::take_scalar() {
  return scalar_of(current_);
}

JsonError TreeSource::error(std::string text) {
  return JsonError{std::move(text)};
}

// Pushes the frame without moving `current_`; the first next_element or next_key steps into the
// children.
std::expected<void, JsonError> TreeSource::enter() {
  const auto children = current_.elements();
  frames_.push_back({children.begin(), children.end()});
  return {};
}

std::expected<void, JsonError> TreeSource::enter_array() {
  return enter();
}

std::expected<void, JsonError> TreeSource::enter_object() {
  return enter();
}

std::expected<bool, JsonError> TreeSource::next_element() {
  Frame& frame = frames_.back();
  // At the end it returns false and leaves `current_` on the last child read.
  if (frame.next == frame.end) return false;
  current_ = *frame.next;
  ++frame.next;
  // Counts the elements read, for the length error in leave_array.
  ++frame.taken;
  return true;
}

std::expected<void, JsonError> TreeSource::leave_array() {
  // The frame is copied before the pop so its iterators can still count what was left unread.
  Frame frame = frames_.back();
  frames_.pop_back();
  if (frame.next == frame.end) return {};
  std::size_t total = frame.taken;
  for (; frame.next != frame.end; ++frame.next) ++total;
  // A record that read 2 of 3 elements: taken 2, the loop adds 1, total 3, giving "invalid length
  // 3, expected 2 elements in sequence".
  return std::unexpected(error(invalid_length(total, elements_in_sequence(frame.taken))));
}

std::expected<bool, JsonError> TreeSource::next_key(std::string_view& key) {
  Frame& frame = frames_.back();
  if (frame.next == frame.end) return false;
  // Each call takes two children: the key, then its value, which becomes `current_`.
  key = (*frame.next).as_string();
  ++frame.next;
  current_ = *frame.next;
  ++frame.next;
  return true;
}

std::expected<void, JsonError> TreeSource::enter_value() {
  return {};
}

std::expected<void, JsonError> TreeSource::leave_object() {
  // Unlike leave_array, unread entries are not counted or reported.
  frames_.pop_back();
  return {};
}

JsonError TreeSource::record_error(Kind, std::string text) {
  return error(std::move(text));
}

// Iterating the parent already stepped over the value.
std::expected<void, JsonError> TreeSource::skip_value() {
  return {};
}

std::expected<void, JsonError> TreeSource::take_any(nlohmann::json& out) {
  out = to_parsed(current_);
  return {};
}

// An enumeration: its name as a string, or an object with exactly one key,
// the name, whose value is null or an empty object.
std::expected<std::size_t, JsonError> TreeSource::take_variant(
    std::span<const std::string_view> names) {
  std::string_view name;
  std::optional<ValueRef> content;
  // With names {"Red", "Green"}: "Green", {"Green": null} and {"Green": {}} each give 1, while
  // {"Green": 1} fails with the type error "unit".
  if (current_.kind() == Kind::kString) {
    name = current_.as_string();
  } else if (current_.kind() == Kind::kObject) {
    if (current_.size() != 1) {
      return std::unexpected(error(invalid_value(kDescribeMap, "map with a single key")));
    }
    const Entry entry = *current_.entries().begin();
    name = entry.key.as_string();
    content = entry.value;
  } else {
    return std::unexpected(error(invalid_type(describe(current_), "string or map")));
  }
  std::size_t index = 0;
  while (index < names.size() && names[index] != name) ++index;
  // The search ran past the end: no name matched.
  if (index == names.size()) return std::unexpected(error(unknown_variant(name, names)));
  if (content && content->kind() != Kind::kNull &&
      !(content->kind() == Kind::kObject && content->size() == 0)) {
    return std::unexpected(error(invalid_type(describe(*content), "unit")));
  }
  return index;
}

}  // namespace quor_core::json
