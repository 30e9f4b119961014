#pragma once

// Table tests of the action reader. Each case is an action's JSON text and
// what reading it must give: the record, or the exact error text.
#include <span>
#include <string>
#include <variant>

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

}  // namespace engine::api
