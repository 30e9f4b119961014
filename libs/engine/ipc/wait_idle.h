#pragma once

// The bridge's "wait": lets an agent wait until the work it queued is done.
#include <chrono>
#include <expected>
#include <stop_token>

#include <nlohmann/json_fwd.hpp>

#include "engine/api_error.h"
#include "engine/engine.h"

namespace engine::ipc {

inline constexpr std::chrono::milliseconds kDefaultWaitTimeout{120'000};
inline constexpr std::chrono::milliseconds kMaxWaitTimeout{600'000};
// Between two looks at the queue; each look also wakes the job pump.
inline constexpr std::chrono::milliseconds kWaitPollInterval{20};

// "timeoutMs" of the params when it is a non-negative JSON integer, at most
// kMaxWaitTimeout; anything else (absent, null, negative, a fraction or an
// exponent, no number) gives kDefaultWaitTimeout.
std::chrono::milliseconds wait_timeout(const nlohmann::json& params);

// Looks every kWaitPollInterval of the engine's clock until no job is queued or running and no
// job thread runs, the time-out passes or `stop` is requested, then answers
// {"idle", "jobs": the snapshot's jobs}. A queue that cannot be read counts
// as busy. Fails only when the snapshot cannot be read.
std::expected<nlohmann::json, ApiError> wait_idle(const Engine& engine,
                                                  const nlohmann::json& params,
                                                  std::stop_token stop);

}  // namespace engine::ipc
