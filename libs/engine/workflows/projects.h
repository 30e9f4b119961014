#pragma once

// The project actions that change or remove a stored project. Each parses
// its ids before touching the database, holds the lock for one repository
// call or one savepoint at a time (never while queueing or stopping jobs),
// and returns the project's id, which the dispatcher announces.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/choices.h"

namespace engine::workflows {

// "project.update": a given name is trimmed (blank: "project name must not
// be empty"); a given brief is trimmed, blank clearing it; a given schedule
// replaces the automatic check's; absent fields keep their values.
std::expected<std::int64_t, ApiError> update_project(
    const Engine& engine, std::string_view project_id, const std::optional<std::string>& name,
    const std::optional<std::string>& brief, std::optional<quor_core::CheckSchedule> auto_check);

struct MarketsChange {
  std::int64_t project_id = 0;
  std::vector<std::string> added;  // countries new to the project, in the new order
};

// The storage part of "project.markets": the whole new list, checked
// against the project's store ("keep at least one market" when empty),
// replaces the stored one in its order.
std::expected<MarketsChange, ApiError> replace_markets(const Engine& engine,
                                                       std::string_view project_id,
                                                       const std::vector<std::string>& markets);

// "project.markets": replace_markets, then, when countries were added, the
// localisation of every keyword into them, followed by a check. Returns
// the project's id.
std::expected<std::int64_t, ApiError> set_project_markets(const Engine& engine,
                                                          std::string_view project_id,
                                                          const std::vector<std::string>& markets);

// "project.move": into the folder (none or blank: out of any folder),
// before the project `before_id` names when it is in that folder, else
// last; the target folder's projects are renumbered 0..n-1. A folder that
// does not exist gives conflict.
std::expected<std::int64_t, ApiError> move_project(const Engine& engine,
                                                   std::string_view project_id,
                                                   const std::optional<std::string>& folder_id,
                                                   const std::optional<std::string>& before_id);

// "project.remove": stops the project's queued and running jobs, then
// deletes it with everything stored for it. A failed stop keeps the
// project (jobs stopped before stay stopped).
std::expected<void, ApiError> remove_project(const Engine& engine, std::string_view project_id);

// "project.resync": queues the set-up job that reads the store listing
// again, without new keywords. Returns the project's id.
std::expected<std::int64_t, ApiError> resync_project(const Engine& engine,
                                                     std::string_view project_id);

}  // namespace engine::workflows
