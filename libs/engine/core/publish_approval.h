#pragma once

// The user's approval of an agent's publish: the host asks, the engine
// bounds the wait by its publish confirmation time-out.
#include <expected>
#include <stop_token>

#include "engine/base/api_error.h"
#include "engine/core/publish_summary.h"

namespace engine {

class Engine;

// Asks the host and waits at most the configured time-out (real time: the
// user's). Approved only when the user said yes before the time ran out;
// a refusal is not_approved "the user did not approve this publish in the
// app", no answer in time not_approved "publish confirmation timed out in
// the app; nothing was published". A caller that goes away withdraws the
// question: cancelled "stopped".
std::expected<void, ApiError> await_publish_approval(const Engine& engine,
                                                     const PublishSummary& summary,
                                                     std::stop_token stop);

}  // namespace engine
