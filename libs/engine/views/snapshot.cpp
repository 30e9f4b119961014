#include "engine/views/snapshot.h"

#include <nlohmann/json.hpp>

#include "engine/db_call.h"
#include "engine/settings/settings_store.h"
#include "engine/views/job_json.h"
#include "storage/repos/folders.h"
#include "storage/repos/jobs.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;
using storage::StorageError;

struct SnapshotRows {
  std::vector<repos::Project> projects;
  std::vector<repos::Folder> folders;
};

struct JobRows {
  std::vector<repos::JobRow> active;
  std::vector<repos::JobRow> recent;  // newest first
};

bool is_finished(const repos::JobRow& job) {
  return job.state == repos::JobState::Done || job.state == repos::JobState::Failed ||
         job.state == repos::JobState::Cancelled;
}

// The active rows, then the first finished ones of the recent rows.
std::vector<repos::JobRow> shown_jobs(JobRows rows) {
  std::vector<repos::JobRow> shown = std::move(rows.active);
  std::size_t finished = 0;
  for (repos::JobRow& job : rows.recent) {
    if (finished == kFinishedJobsShown) break;
    if (!is_finished(job)) continue;
    shown.push_back(std::move(job));
    ++finished;
  }
  return shown;
}

std::expected<std::vector<Job>, ApiError> job_views(const Engine& engine,
                                                    const std::vector<repos::JobRow>& rows) {
  std::vector<Job> views;
  for (const repos::JobRow& row : rows) views.push_back(TRY(load_job_view(engine, row)));
  return views;
}

}  // namespace

std::expected<Snapshot, ApiError> get_snapshot(const Engine& engine) {
  const SnapshotRows rows = TRY(with_db(
      engine.db(), [](storage::Connection& conn) -> std::expected<SnapshotRows, StorageError> {
        return SnapshotRows{TRY(repos::list_projects(conn)), TRY(repos::list_folders(conn))};
      }));
  JobRows jobs = TRY(
      with_db(engine.db(), [](storage::Connection& conn) -> std::expected<JobRows, StorageError> {
        return JobRows{TRY(repos::list_active_jobs(conn)), TRY(repos::list_recent_jobs(conn))};
      }));
  const BusyProjectIds busy = busy_project_ids(jobs.active);

  Snapshot snapshot;
  for (const repos::Project& project : rows.projects) {
    snapshot.projects.push_back(TRY(build_project_summary(engine, project, busy)));
  }
  for (const repos::Folder& folder : rows.folders) {
    snapshot.folders.push_back(Folder{std::to_string(folder.id), folder.name, folder.position});
  }
  snapshot.jobs = TRY(job_views(engine, shown_jobs(std::move(jobs))));
  snapshot.settings = TRY(settings::load_app_settings(engine.db()));
  return snapshot;
}

nlohmann::json to_value(const Folder& folder) {
  return nlohmann::json{{"id", folder.id}, {"name", folder.name}, {"order", folder.order}};
}

nlohmann::json to_value(const Snapshot& snapshot) {
  nlohmann::json projects = nlohmann::json::array();
  for (const ProjectSummary& project : snapshot.projects) projects.push_back(to_value(project));
  nlohmann::json folders = nlohmann::json::array();
  for (const Folder& folder : snapshot.folders) folders.push_back(to_value(folder));
  return nlohmann::json{
      {"projects", std::move(projects)},
      {"folders", std::move(folders)},
      {"jobs", jobs_to_value(snapshot.jobs)},
      {"settings", snapshot.settings.to_value()},
  };
}

}  // namespace engine::views
