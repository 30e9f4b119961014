#pragma once

// What a rank check of a project would cost before it runs: the pairs it
// covers, how many today's stored pages already answer, the store requests
// left, their wall time at the current pacing and, for Google Play, the
// share of card details the caches are expected to serve. Reads only.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/estimates.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/vocab.h"

namespace engine::views {

// The record and its JSON (api::to_value) are the API's.
using api::CheckEstimate;

// `markets`: the country codes to cover (trimmed, any case); absent covers
// every market of the project, an empty list none. `force` counts pairs
// checked today as needing requests.
std::expected<CheckEstimate, ApiError> get_check_estimate(
    const Engine& engine, std::string_view project_id,
    const std::optional<std::vector<std::string>>& markets, bool force);

// The expected time between two store requests of `store`: the Play pacing
// for Google Play, the default pacing otherwise, both with the current
// throttle back-off.
std::chrono::nanoseconds estimate_request_interval(const Engine& engine, quor_core::Store store);

}  // namespace engine::views
