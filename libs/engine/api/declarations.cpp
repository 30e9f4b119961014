/*
 * Joins the themed declaration groups into one list in text order and looks a declaration up by
 * name. The list is built once, on the first call, and the spans and pointers handed out point
 * into it for the rest of the program.
 */
#include "engine/api/declarations.h"

#include <algorithm>
#include <vector>

#include "engine/api/declaration_groups.h"

namespace engine::api {
namespace {

std::vector<Declaration> all_in_text_order() {
  // The order of these groups is the order of the text, so moving a group moves its declarations.
  // Action is a single declaration, given as a one-element span.
  const std::span<const Declaration> groups[] = {
      market_declarations(),
      error_declarations(),
      project_declarations(),
      settings_declarations(),
      console_declarations(),
      provider_status_declarations(),
      assistant_declarations(),
      file_declarations(),
      board_declarations(),
      term_declarations(),
      optimizer_option_declarations(),
      optimizer_state_declarations(),
      action_argument_declarations(),
      analytics_declarations(),
      estimate_declarations(),
      credential_declarations(),
      std::span<const Declaration>(&action_declaration(), 1),
      event_declarations(),
  };
  std::vector<Declaration> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

}  // namespace

std::span<const Declaration> api_declarations() {
  static const std::vector<Declaration> all = all_in_text_order();
  return all;
}

const Declaration* find_declaration(std::string_view name) {
  const auto all = api_declarations();
  // A linear scan; the first declaration with the name wins.
  const auto it =
      std::find_if(all.begin(), all.end(), [&](const Declaration& d) { return d.name == name; });
  return it == all.end() ? nullptr : &*it;
}

}  // namespace engine::api
