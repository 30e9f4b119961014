#pragma once

// The API declaration text: the whole contract of the command interface in
// TypeScript declaration syntax (records, unions, the action union, and the
// command and event maps). The front end compiles against it and the
// bridge's `methods` reply reads the action tags out of it.
#include <string>

namespace engine::commands {

// The whole text. Built anew on every call; every call yields the same bytes.
std::string api_declaration_text();

}  // namespace engine::commands
