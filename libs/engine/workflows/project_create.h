#pragma once

// Creating a project: the markets a new project tracks and the one
// transaction that writes it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/core/engine.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// The main market of a project whose link names none: "us".
std::string_view default_country();

// The given markets (checked as parse_market_list does) or, when none are
// given, the store's default markets from the settings; the main country
// first, then every other code in order.
std::expected<std::vector<std::string>, ApiError> resolve_project_markets(
    const Engine& engine, quor_core::Store store,
    const std::optional<std::vector<std::string>>& markets, std::string_view main_country);

// Writes the project and its markets in one transaction. A project of the
// same store and app id, stored before or by a concurrent add, makes it
// fail with conflict "<that project's name> is already tracked" and write
// nothing: the check runs inside the transaction.
std::expected<storage::repos::Project, ApiError> insert_project_with_markets(
    const Engine& engine, const storage::repos::NewProject& project,
    const std::vector<std::string>& markets);

struct ProjectRequest {
  quor_core::Store store = quor_core::Store::Apple;
  std::string app_id_or_url;
  api::AddKind kind = api::AddKind::Mine;
  std::optional<std::string> folder_id{};
  std::optional<std::vector<std::string>> markets{};
  std::optional<std::string> brief{};
};

// The storage part of "project.add": checks the brief (at most 4000
// characters after trimming: "the brief is limited to 4000 characters"),
// reads the app reference, refuses an app already tracked, resolves main
// country, markets and folder, and inserts. Returns the new project's id.
std::expected<std::int64_t, ApiError> insert_new_project(const Engine& engine,
                                                         const ProjectRequest& request);

// "project.add": insert_new_project, then the set-up job that reads the
// listing (with first keywords) is queued and every listener told to
// refetch. A failed queueing is returned; the project stays stored.
std::expected<std::int64_t, ApiError> create_project(const Engine& engine,
                                                     const ProjectRequest& request);

// The storage part of "project.brainstorm": a project of an app idea, named
// "New idea", with the trimmed brief (blank: "describe the app idea first")
// and the given or default markets after "us". Returns its id.
std::expected<std::int64_t, ApiError> insert_brainstorm_project(
    const Engine& engine, quor_core::Store store, std::string_view brief,
    const std::optional<std::vector<std::string>>& markets);

// "project.brainstorm": refuses before anything else when no AI runner can
// be built, then insert_brainstorm_project, the brainstorm job queued and
// every listener told to refetch. A failed queueing is returned; the
// project stays stored.
std::expected<std::int64_t, ApiError> brainstorm_project(
    const Engine& engine, const AssetBundle& bundle, quor_core::Store store, std::string_view brief,
    const std::optional<std::vector<std::string>>& markets);

}  // namespace engine::workflows
