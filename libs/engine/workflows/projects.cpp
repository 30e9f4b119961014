/*
 * Changes and removes stored projects: name and brief, market list, folder placement, deletion,
 * and a fresh read of the store listing. Each action parses its arguments first, then makes one or
 * more short with_db calls, and queues or stops jobs outside those calls. set_project_markets
 * builds on replace_markets, whose list of added countries decides whether a Localize job is
 * queued. remove_project relies on stop_project_jobs finishing before the delete.
 */
#include "engine/workflows/projects.h"

#include <algorithm>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/base/market_list.h"
#include "engine/base/name_args.h"
#include "engine/core/db_reads.h"
#include "engine/jobs/enqueue.h"
#include "engine/jobs/stop_job.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/jobs.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using storage::Connection;

constexpr std::string_view kLogTarget = "engine::workflows::projects";

std::expected<void, ApiError> stop_project_jobs(const Engine& engine, std::int64_t project_id) {
  // One snapshot of every active job across all projects; the filtering by project happens in
  // memory below.
  auto active = TRY(with_db(engine.db(), repos::list_active_jobs));
  // Waiting jobs first: a running job that stops first would let the pump
  // start the job waiting behind it, which the delete would then take away
  // before it could record how it ended.
  for (const repos::JobState state : {repos::JobState::Queued, repos::JobState::Running}) {
    for (const repos::JobRow& job : active) {
      if (job.project_id == project_id && job.state == state) {
        // stop_job takes the job id as text, so the numeric id is converted. The first failure
        // returns at once, and the remaining jobs are left as they are.
        TRY(jobs::stop_job(engine, std::to_string(job.id)));
      }
    }
  }
  return {};
}

}  // namespace

std::expected<std::int64_t, ApiError> update_project(
    const Engine& engine, std::string_view project_id, const std::optional<std::string>& name,
    const std::optional<std::string>& brief, std::optional<quor_core::CheckSchedule> auto_check) {
  std::int64_t id = TRY(parse_id_arg("project", project_id));
  repos::ProjectPatch patch;
  if (name) {
    // A blank name is left to storage, which refuses it in its own words.
    const std::string_view trimmed = quor_core::utf8::trim_white_space(*name);
    // The fault is checked on the trimmed name, so only the name that will be stored is judged.
    TRY(refuse_name_fault(TypedName::Project, quor_core::name_fault(trimmed)));
    patch.name = std::string(trimmed);
  }
  if (brief) {
    std::string_view trimmed = quor_core::utf8::trim_white_space(*brief);
    patch.brief = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
  }
  patch.auto_check = auto_check;
  auto now = engine.clock().now();
  TRY(with_db(engine.db(),
              [&](Connection& conn) { return repos::update_project_row(conn, id, patch, now); }));
  return id;
}

std::expected<MarketsChange, ApiError> replace_markets(const Engine& engine,
                                                       std::string_view project_id,
                                                       const std::vector<std::string>& markets) {
  auto project = TRY(load_project_arg(engine, project_id));
  auto countries = TRY(parse_market_list(project.store, markets));
  // Unlike at creation, an empty list is refused here rather than replaced by the store's default
  // markets.
  if (countries.empty())
    return std::unexpected(ApiError::invalid_input("keep at least one market"));
  // Read before the replace, because the added list below is worked out against the markets stored
  // just before.
  auto current = TRY(with_db(engine.db(), [&](Connection& conn) {
    return repos::list_project_markets(conn, project.id);
  }));
  TRY(with_db(engine.db(), [&](Connection& conn) {
    return repos::replace_project_markets(conn, project.id, countries);
  }));
  MarketsChange change{.project_id = project.id, .added = {}};
  // Example: current ["us","gb"], new ["de","us"] gives added ["de"]. Removed countries are not
  // reported, and an added country keeps its position in the new list.
  std::copy_if(countries.begin(), countries.end(), std::back_inserter(change.added),
               [&](const std::string& code) {
                 return std::find(current.begin(), current.end(), code) == current.end();
               });
  return change;
}

std::expected<std::int64_t, ApiError> move_project(const Engine& engine,
                                                   std::string_view project_id,
                                                   const std::optional<std::string>& folder_id,
                                                   const std::optional<std::string>& before_id) {
  std::int64_t id = TRY(parse_id_arg("project", project_id));
  std::optional<std::int64_t> folder = TRY(parse_optional_id_arg("folder", folder_id));
  // before_id is parsed under the "project" label because it names a project, not a folder.
  std::optional<std::int64_t> before = TRY(parse_optional_id_arg("project", before_id));
  auto now = engine.clock().now();
  TRY(with_db(engine.db(), [&](Connection& conn) {
    return repos::move_project(conn, id, folder, before, now);
  }));
  return id;
}

std::expected<std::int64_t, ApiError> set_project_markets(const Engine& engine,
                                                          std::string_view project_id,
                                                          const std::vector<std::string>& markets) {
  MarketsChange change = TRY(replace_markets(engine, project_id, markets));
  // Only added countries cause work; removing or reordering markets queues nothing.
  if (!change.added.empty()) {
    TRY(jobs::enqueue_job(
        engine,
        jobs::task::Localize{change.project_id, std::nullopt, std::move(change.added),
                             /*check_after=*/true},
        /*manual=*/true));
  }
  return change.project_id;
}

std::expected<void, ApiError> remove_project(const Engine& engine, std::string_view project_id) {
  auto project = TRY(load_project_arg(engine, project_id));
  // The jobs are stopped before the delete, so the delete runs only once every stop has succeeded.
  TRY(stop_project_jobs(engine, project.id));
  TRY(with_db(engine.db(),
              [&](Connection& conn) { return repos::delete_project(conn, project.id); }));
  // The name and app id come from the row loaded before the delete. A project without a store app
  // id logs an empty "app".
  quor_core::log::warn(kLogTarget, "project removed",
                       {{"project", std::to_string(project.id)},
                        {"name", project.name},
                        {"app", project.store_app_id.value_or("")}});
  return {};
}

std::expected<std::int64_t, ApiError> resync_project(const Engine& engine,
                                                     std::string_view project_id) {
  auto project = TRY(load_project_arg(engine, project_id));
  // Unlike create_project, no projects-changed event is emitted here.
  TRY(jobs::enqueue_job(engine, jobs::task::SetupProject{project.id, /*brainstorm=*/false},
                        /*manual=*/true));
  return project.id;
}

}  // namespace engine::workflows
