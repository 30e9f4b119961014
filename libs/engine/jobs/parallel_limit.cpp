/*
 * Reads the parallel-job limit from the app settings on every call and clamps it into 1 to
 * kMaxParallelJobs, so 9 becomes 4.
 */
#include "engine/jobs/parallel_limit.h"

#include <algorithm>

#include "engine/settings/settings_storage.h"

namespace engine::jobs {

std::uint32_t parallel_limit(const Engine& engine) {
  const auto settings = settings::load_app_settings(engine.db());
  if (!settings) return kFallbackParallelJobs;
  return std::clamp<std::uint32_t>(settings->parallel_apps, 1, kMaxParallelJobs);
}

}  // namespace engine::jobs
