#pragma once

// Table tests of the action reader. Each case is an action's JSON text and
// what reading it must give: the record, or the exact error text.
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/api/action.h"

namespace engine::api {

struct ActionCase {
  std::string json;
  std::variant<Action, std::string> expected;
};

// Reads every case with read_action and, when its tag is a string, its
// fields alone (the object without "type", or the array after the tag)
// with read_action_fields: both must give the expected result.
void expect_actions(std::span<const ActionCase> cases);

template <typename Variant, std::size_t... I>
std::vector<const quor_core::json::RecordDescriptor*> records_of(std::index_sequence<I...>) {
  return {&json_record(quor_core::json::Tag<std::variant_alternative_t<I, Variant>>{})...};
}

// The record descriptions of a variant's alternatives, in order.
template <typename Variant>
std::vector<const quor_core::json::RecordDescriptor*> records_of() {
  return records_of<Variant>(std::make_index_sequence<std::variant_size_v<Variant>>());
}

}  // namespace engine::api
