#pragma once

// Reading the documents agents print: a member of another JSON type than
// the one asked for counts as absent.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace ai::cli {

// The member `name` of `value` when `value` is an object that has it.
const nlohmann::json* json_member(const nlohmann::json& value, std::string_view name);

// The member when it is a string.
const std::string* string_member(const nlohmann::json& value, std::string_view name);

}  // namespace ai::cli
