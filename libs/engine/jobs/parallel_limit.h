#pragma once

// How many jobs the pump runs at once: the user's `parallelApps` setting,
// read afresh at every pass so a change applies at once.
#include <cstdint>

#include "engine/core/engine.h"

namespace engine::jobs {

inline constexpr std::uint32_t kMaxParallelJobs = 4;
// The limit when the settings cannot be read.
inline constexpr std::uint32_t kFallbackParallelJobs = 2;

// `parallelApps` with 0 read as 1 and more than kMaxParallelJobs as
// kMaxParallelJobs; kFallbackParallelJobs when the settings cannot be read.
std::uint32_t parallel_limit(const Engine& engine);

}  // namespace engine::jobs
