/*
 * Joins the records declarations, the command map and the event map, always in that order.
 */
#include "engine/commands/api_declaration.h"

#include "engine/api/declaration_text.h"
#include "engine/commands/command_map_text.h"

namespace engine::commands {

std::string api_declaration_text() {
  std::string text = api::records_declaration_text();
  text += command_map_text();
  text += api::event_map_text();
  return text;
}

}  // namespace engine::commands
