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

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/vocab.h"

namespace engine::views {

struct CheckEstimate {
  std::int64_t project_id = 0;
  std::uint32_t phrases = 0;
  std::uint32_t cached = 0;
  std::uint32_t requests = 0;
  std::uint32_t eta_seconds = 0;
  std::optional<float> cache_hit_pct;  // a share 0..1, written in percent
};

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

nlohmann::json to_value(const CheckEstimate& estimate);

}  // namespace engine::views
