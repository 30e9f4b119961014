#include "libs/engine/tests/action_cases.h"

#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"

namespace engine::api {
namespace {

struct TagAndFields {
  std::string tag;
  nlohmann::json fields;
};

// The action split as the bridge's methods named by a tag receive it.
std::optional<TagAndFields> split(const nlohmann::json& action) {
  if (action.is_object() && action.contains("type") && action["type"].is_string()) {
    nlohmann::json fields = action;
    fields.erase("type");
    return TagAndFields{action["type"].get<std::string>(), fields};
  }
  if (action.is_array() && !action.empty() && action[0].is_string()) {
    return TagAndFields{action[0].get<std::string>(),
                        nlohmann::json(action.begin() + 1, action.end())};
  }
  return std::nullopt;
}

void expect_result(const std::expected<Action, std::string>& result,
                   const std::variant<Action, std::string>& expected) {
  if (const auto* text = std::get_if<std::string>(&expected)) {
    if (result) {
      ADD_FAILURE() << "read " << action_tag(*result) << ", expected the error " << *text;
    } else {
      EXPECT_EQ(result.error(), *text);
    }
    return;
  }
  const Action& action = std::get<Action>(expected);
  if (!result) {
    ADD_FAILURE() << "error " << result.error() << ", expected " << action_tag(action);
  } else {
    EXPECT_EQ(action_tag(*result), action_tag(action));
    EXPECT_TRUE(*result == action) << "the fields differ";
  }
}

}  // namespace

void expect_actions(std::span<const ActionCase> cases) {
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.json);
    const nlohmann::json action = nlohmann::json::parse(c.json);
    expect_result(read_action(action), c.expected);
    if (const auto parts = split(action)) {
      SCOPED_TRACE("fields alone");
      expect_result(read_action_fields(parts->tag, parts->fields), c.expected);
    }
  }
}

}  // namespace engine::api
