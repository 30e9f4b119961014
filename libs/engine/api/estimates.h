#pragma once

// The estimates the page reads before it starts a run, as records of the
// API: their fields, and their JSON written from the records' field tables
// (records_estimates.cpp).
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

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

}  // namespace engine::api
