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

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_view.h"
#include "engine/settings/settings.h"
#include "engine/views/project_summary.h"

namespace engine::views {

struct Folder {
  std::string id;  // decimal
  std::string name;
  std::int64_t order = 0;
};

// Finished jobs listed after the active ones, at most.
inline constexpr std::size_t kFinishedJobsShown = 10;

struct Snapshot {
  std::vector<ProjectSummary> projects;  // outside any folder first, then by folder and position
  std::vector<Folder> folders;           // by position, then id
  // The active jobs in queue order, then the newest finished ones among the
  // newest jobs of the queue.
  std::vector<engine::jobs::Job> jobs;
  settings::Settings settings;
};

std::expected<Snapshot, ApiError> get_snapshot(const Engine& engine);

nlohmann::json to_value(const Folder& folder);
nlohmann::json to_value(const Snapshot& snapshot);

}  // namespace engine::views
