#include "engine/jobs/parallel_limit.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "storage/repos/settings.h"

namespace engine::jobs {

namespace {

// The stored settings object's parallelApps member; nothing when the
// settings or the member cannot be read. The settings record's default
// (no stored settings, no member) is the fallback itself.
std::optional<std::uint32_t> stored_parallel_apps(const Engine& engine) {
  auto conn = engine.db().lock();
  if (!conn) return std::nullopt;
  auto settings =
      storage::repos::read_setting<nlohmann::json>(**conn, storage::repos::kAppSettingsKey);
  if (!settings || !*settings || !(*settings)->is_object()) return std::nullopt;
  const auto member = (*settings)->find("parallelApps");
  if (member == (*settings)->end() || !member->is_number_unsigned()) return std::nullopt;
  const auto value = member->get<std::uint64_t>();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, kMaxParallelJobs));
}

}  // namespace

std::uint32_t clamp_parallel_limit(std::uint32_t parallel_apps) {
  return std::clamp<std::uint32_t>(parallel_apps, 1, kMaxParallelJobs);
}

std::uint32_t parallel_limit(const Engine& engine) {
  const auto parallel_apps = stored_parallel_apps(engine);
  return parallel_apps ? clamp_parallel_limit(*parallel_apps) : kFallbackParallelJobs;
}

}  // namespace engine::jobs
