#pragma once

// The CommandMap of the API declaration text, written from the command
// table: the front end calls the commands through it.
#include <string>

namespace engine::commands {

// "export type CommandMap = {", one line per command of the table that
// the engine answers ("  name: { args: ...; result: ... };"; the host's
// commands are the shell's own), and "};", each ended by a line feed. The
// map has a style of its own: "; " between the members of an argument
// object, "?" after an optional one, Record<string, never> for no
// arguments.
std::string command_map_text();

}  // namespace engine::commands
