/*
 * Reads an Action by passing the value and kActionUnion, which selects the kind by its "type" key,
 * to the shared tagged-union reader, then strips any error down to its text. The nlohmann::json
 * overloads convert the parsed value into a json::Document and delegate to the ValueRef overloads.
 * That document lives only for the duration of the call.
 */
#include "engine/api/action_reader.h"

#include "engine/api/tagged_union.h"
#include "quor-core/json/parsed.h"

namespace engine::api {

namespace json = quor_core::json;

namespace {

// Unlike the credentials' tags, an action's tag is a name only.
constexpr TaggedUnion kActionUnion{"internally tagged enum Action", "type", kActionTags};

// Only error().text is kept, so callers receive the bare text without the rest of the JsonError.
std::expected<Action, std::string> bare_text(std::expected<Action, json::JsonError> result) {
  if (!result) return std::unexpected(std::move(result.error().text));
  return std::move(*result);
}

}  // namespace

std::expected<Action, std::string> read_action(json::ValueRef value) {
  return bare_text(read_tagged<Action>(value, kActionUnion));
}

std::expected<Action, std::string> read_action(const nlohmann::json& value) {
  const json::Document tree = json::from_parsed(value);
  return read_action(tree.root());
}

std::expected<Action, std::string> read_action_fields(std::string_view tag, json::ValueRef fields) {
  const auto kind = find_alternative(kActionUnion, tag);
  // An unknown tag fails here, before any field is read.
  if (!kind) return std::unexpected(kind.error().text);
  return bare_text(read_alternative<Action>(*kind, fields));
}

std::expected<Action, std::string> read_action_fields(std::string_view tag,
                                                      const nlohmann::json& fields) {
  const json::Document tree = json::from_parsed(fields);
  return read_action_fields(tag, tree.root());
}

}  // namespace engine::api
