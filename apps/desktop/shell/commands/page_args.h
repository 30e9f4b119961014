#pragma once

// The page commands' arguments, read from the call's argument object by
// the kinds the command registry gives them (engine/commands/
// command_args.h), with the page's own words for a value that is missing
// or of the wrong kind: every failure is invalid_input with a message that
// names the argument, "\"name\" is required", or "\"name\": " and the
// JSON reader's text. The texts' checks are the engine's (CommandArgs::add).
#include <expected>
#include <span>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/commands/command_args.h"

namespace vantorium_desktop_lib {

// The arguments of `specs` in `call_args` (an object; a missing key reads
// as null). Null leaves an optional argument out and fails a required one.
// The optional arguments are read first, then the required ones, each in
// the order of `specs`; the first failure is the answer. Texts pass their
// check as they are added; an enumeration is its name, or an object whose
// one key is the name and whose value is null; an action is read as the
// bridge reads it.
std::expected<engine::commands::CommandArgs, engine::ApiError> read_page_args(
    std::span<const engine::commands::ArgSpec> specs, const nlohmann::json& call_args);

}  // namespace vantorium_desktop_lib
