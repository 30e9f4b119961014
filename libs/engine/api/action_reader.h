#pragma once

// Reading an action from its parsed JSON form: an object tagged by "type",
// or an array whose first element is the tag and whose other elements are
// the kind's fields in declaration order. The errors are serde_json's texts,
// bare ("missing field `id`"): callers put their own prefix in front and
// answer with invalid input. A text may echo a value the caller sent, a
// secret included, so logs name the action's tag and the error code, never
// the action or the text.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action.h"
#include "quor-core/json/document.h"

namespace engine::api {

std::expected<Action, std::string> read_action(const nlohmann::json& value);
std::expected<Action, std::string> read_action(quor_core::json::ValueRef value);

// The action of kind `tag` from its fields alone: an object (a "type" key in
// it is ignored) or an array. So the bridge reads its methods named by a
// tag. An unknown tag fails as in read_action.
std::expected<Action, std::string> read_action_fields(std::string_view tag,
                                                      const nlohmann::json& fields);
std::expected<Action, std::string> read_action_fields(std::string_view tag,
                                                      quor_core::json::ValueRef fields);

}  // namespace engine::api
