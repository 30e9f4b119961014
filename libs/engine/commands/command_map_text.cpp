/*
 * Writes the CommandMap type of the API declaration text from the command table. Each engine
 * command becomes one line built from its name, its argument object type (args_type) and its
 * result type; host commands are left out.
 */
#include "engine/commands/command_map_text.h"

#include "engine/commands/command_table.h"

namespace engine::commands {
namespace {

std::string args_type(std::span<const ArgSpec> args) {
  // No arguments gives Record<string, never>, so every command's args is still an object type,
  // just one with no keys.
  if (args.empty()) return "Record<string, never>";
  std::string type = "{ ";
  for (const ArgSpec& arg : args) {
    // The separator is skipped only for the first member, found by address, so kTermArgs writes "{
    // projectId: string; keywordId: string; market: string }".
    if (&arg != &args.front()) type += "; ";
    type += arg.name;
    if (arg.optional) type += '?';
    type += ": ";
    type += arg.type;
  }
  type += " }";
  return type;
}

}  // namespace

std::string command_map_text() {
  std::string text = "export type CommandMap = {\n";
  for (const Command& command : command_table()) {
    // Host commands have no engine operation, so the front end's CommandMap does not list them.
    if (command.host) continue;
    text += "  ";
    text += command.name;
    text += ": { args: " + args_type(command.args) + "; result: ";
    text += command.result;
    text += " };\n";
  }
  text += "};\n";
  return text;
}

}  // namespace engine::commands
