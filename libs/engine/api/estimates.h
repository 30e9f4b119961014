#pragma once

// The estimates the page reads before it starts a run, as records of the
// API: their fields, and their JSON written from the records' field tables
// (records_estimates.cpp).
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action_enums.h"

namespace engine::api {

// What a rank check of a project would cost (see views/check_estimate.h).
struct CheckEstimate {
  std::int64_t project_id = 0;
  std::uint32_t phrases = 0;
  std::uint32_t cached = 0;
  std::uint32_t requests = 0;
  std::uint32_t eta_seconds = 0;
  std::optional<float> cache_hit_pct;  // a share 0..1, written in percent
};

nlohmann::json to_value(const CheckEstimate& estimate);

// What a localisation run of a project would write, ask and search, and
// how long it would take (see views/localize_estimate.h).
struct LocalizeEstimate {
  std::int64_t project_id = 0;
  LocalizeScope scope = LocalizeScope::Markets;
  std::uint32_t locales = 0;      // the locales the run would write
  std::uint32_t new_locales = 0;  // of those, without a stored listing
  std::uint32_t ai_calls = 0;
  std::uint32_t phrases = 0;  // searches of candidate phrases
  std::uint32_t cached = 0;   // of those, answered by today's pages
  std::uint32_t requests = 0;
  std::uint32_t eta_seconds = 0;
  std::uint32_t parallel = 1;  // AI requests at once
};

// In declared order.
nlohmann::ordered_json to_value(const LocalizeEstimate& estimate);

}  // namespace engine::api
