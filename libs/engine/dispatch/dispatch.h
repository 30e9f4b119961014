#pragma once

// The one door through which an action enters the engine, whoever sent it:
// the page, the shell's automatic update check or an agent over the bridge.
// Success carries no value (callers answer null); what an action produced
// is read afterwards through the read commands. The one exception is the
// file an export kind writes, whose name only the engine knows (a name
// taken gets a number): its path goes to `written` when one is given.
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <stop_token>
#include <string_view>

#include "engine/api/action.h"
#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/core/engine.h"

namespace engine {

// `from_agent` is true for actions that came over the bridge: publishing
// and file imports treat them more strictly. The three system kinds go to
// the host; every other kind runs in the bundle in force, with its generic
// words installed. `stop` ends a wait of the action early.
std::expected<void, ApiError> dispatch_action(const Engine& engine, api::Action action,
                                              bool from_agent, std::stop_token stop,
                                              std::filesystem::path* written = nullptr);

// One arm per kind. On success it tells every listener which projects the
// action changed; a failed action announces nothing. Also runs a system
// kind, so an applied assistant change may hand it any action.
std::expected<void, ApiError> dispatch_command(const Engine& engine,
                                               std::shared_ptr<const AssetBundle> bundle,
                                               api::Action action, bool from_agent,
                                               std::stop_token stop,
                                               std::filesystem::path* written = nullptr);

// "updates.check", "updates.install" and "feedback.send".
bool is_system_action(const api::Action& action);

// Answers a system kind through the host services (any other kind is
// "unsupported" here); an agent's update or feedback waits for the user's
// yes first. Announces no state change.
std::expected<void, ApiError> dispatch_system_command(const Engine& engine, api::Action action,
                                                      bool from_agent, std::stop_token stop);

}  // namespace engine
