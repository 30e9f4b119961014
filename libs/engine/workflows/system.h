#pragma once

// The three actions that concern the program rather than the user's data,
// answered through the host services. None touches the database, installs
// generic words or announces a state change.
#include <expected>
#include <stop_token>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/core/feedback.h"

namespace engine::workflows {

// "updates.check": asks the host, and on success broadcasts the status on
// "updates://changed" (a failure broadcasts nothing).
std::expected<void, ApiError> check_updates(const Engine& engine, std::stop_token stop);

// "updates.install": the host's answer, unchanged.
std::expected<void, ApiError> install_update(const Engine& engine, std::stop_token stop);

// "feedback.send": refuses a message that is blank after trimming ("write
// a message first") before the host is asked; the host gets the message
// exactly as typed.
std::expected<void, ApiError> send_feedback(const Engine& engine, Feedback feedback,
                                            std::stop_token stop);

}  // namespace engine::workflows
