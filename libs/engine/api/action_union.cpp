#include "engine/api/action_union.h"

#include <utility>
#include <variant>

#include "engine/api/action.h"
#include "engine/api/declaration_groups.h"
#include "engine/api/declaration_text.h"

namespace engine::api {
namespace {

// One variant per kind, in the order of the Action variant, each with its
// kind's field table: the text spells no field of its own.
template <std::size_t... I>
std::vector<Variant> action_variants(std::index_sequence<I...>) {
  return {Variant{std::variant_alternative_t<I, Action>::kTag,
                  record_fields(quor_core::json::Tag<std::variant_alternative_t<I, Action>>{})}...};
}

const std::vector<Variant>& all_action_variants() {
  static const std::vector<Variant> variants =
      action_variants(std::make_index_sequence<std::variant_size_v<Action>>());
  return variants;
}

// Every variant opens with this: the quoted tag key and the value's quote.
constexpr std::string_view kTagPrefix = "\"type\": \"";

}  // namespace

const Declaration& action_declaration() {
  static const Declaration action = tagged_union("Action", "type", all_action_variants());
  return action;
}

std::string action_union_text() {
  return declaration_body(action_declaration());
}

std::vector<std::string> action_tags(std::string_view declaration_text) {
  const std::size_t start = declaration_text.find("export type Action =");
  if (start == std::string_view::npos) return {};
  // The declaration ends at its ";" and line feed; the line feeds of doc
  // blocks inside the union do not end it.
  std::string_view text = declaration_text.substr(start);
  text = text.substr(0, text.find(";\n"));

  std::vector<std::string> tags;
  std::size_t at = text.find(kTagPrefix);
  while (at != std::string_view::npos) {
    const std::size_t tag_start = at + kTagPrefix.size();
    const std::size_t next = text.find(kTagPrefix, tag_start);
    const std::string_view piece = text.substr(tag_start, next - tag_start);
    tags.emplace_back(piece.substr(0, piece.find('"')));
    at = next;
  }
  return tags;
}

}  // namespace engine::api
