#pragma once

// The page's first and most frequent read: every project's card, the
// folders, the jobs worth showing and the settings. It reads and writes
// nothing else; the sections are read one after another, not as one
// transaction.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/snapshot.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_view.h"
#include "engine/settings/settings.h"
#include "engine/views/project_summary.h"

namespace engine::views {

using api::Folder;
using api::Snapshot;

// Finished jobs listed after the active ones, at most.
inline constexpr std::size_t kFinishedJobsShown = 10;

std::expected<Snapshot, ApiError> get_snapshot(const Engine& engine);

}  // namespace engine::views
