/*
 * Builds the methods reply from three sources: action tags parsed from the API declaration text,
 * the registry's bridge command names, and the fixed helper list.
 */
#include "engine/ipc/methods_reply.h"

#include <nlohmann/json.hpp>

#include "engine/api/action_union.h"
#include "engine/commands/api_declaration.h"
#include "engine/commands/command_table.h"

namespace engine::ipc {

nlohmann::json methods_result() {
  const auto names = commands::bridge_method_names();
  return {
      {"actions", api::action_tags(commands::api_declaration_text())},
      {"commands", std::vector<std::string_view>(names.begin(), names.end())},
      {"helpers", kHelperMethods},
  };
}

}  // namespace engine::ipc
