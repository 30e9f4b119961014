/*
 * Looks up JSON object members without throwing: a value that is not an object, a missing name or,
 * for string_member, a non-string member all give null.
 */
#include "ai/cli/json_member.h"

#include <nlohmann/json.hpp>

namespace ai::cli {

const nlohmann::json* json_member(const nlohmann::json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  auto member = value.find(name);
  return member == value.end() ? nullptr : &*member;
}

const std::string* string_member(const nlohmann::json& value, std::string_view name) {
  const auto* member = json_member(value, name);
  return member && member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
}

}  // namespace ai::cli
