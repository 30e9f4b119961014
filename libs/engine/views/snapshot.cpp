/*
 * Builds the page snapshot in two phases. First, read_snapshot_rows and the settings load run
 * inside one read_db call and gather every row into SnapshotReads. Only after that call returns
 * are the project cards, folders and job views built from those rows. The jobs shown are the
 * active list plus at most kFinishedJobsShown finished ones from the recent list, and a project
 * counts as busy when an active job belongs to it. Any storage or settings error aborts the whole
 * snapshot.
 */
#include "engine/views/snapshot.h"

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "engine/jobs/job_view.h"
#include "engine/settings/settings_storage.h"
#include "engine/views/project_summary.h"
#include "storage/repos/folders.h"
#include "storage/repos/jobs.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;
using storage::StorageError;

struct JobRows {
  std::vector<repos::JobRow> active;
  std::vector<repos::JobRow> recent;  // newest first
};

// A project with its card's rows.
struct ProjectReads {
  repos::Project project;
  SummaryRows rows;
};

// A shown job with what its view is built from.
struct JobReads {
  repos::JobRow row;
  jobs::JobViewRows rows;
};

// Everything the snapshot shows, read in one state.
struct SnapshotReads {
  std::vector<ProjectReads> projects;
  std::vector<repos::Folder> folders;
  BusyProjectIds busy;
  std::vector<JobReads> jobs;
  settings::Settings settings;
};

// Done, Failed and Cancelled are the only states that count as finished; shown_jobs skips recent
// rows in any other state.
bool is_finished(const repos::JobRow& job) {
  return job.state == repos::JobState::Done || job.state == repos::JobState::Failed ||
         job.state == repos::JobState::Cancelled;
}

// The active rows, then the first finished ones of the recent rows.
std::vector<repos::JobRow> shown_jobs(JobRows rows) {
  std::vector<repos::JobRow> shown = std::move(rows.active);
  std::size_t finished = 0;
  for (repos::JobRow& job : rows.recent) {
    // The count is checked before the state test, so the scan stops as soon as the limit is
    // reached. With kFinishedJobsShown at 10, the eleventh finished row and anything after it is
    // never looked at.
    if (finished == kFinishedJobsShown) break;
    if (!is_finished(job)) continue;
    shown.push_back(std::move(job));
    ++finished;
  }
  return shown;
}

std::expected<SnapshotReads, StorageError> read_snapshot_rows(storage::Connection& conn) {
  SnapshotReads reads;
  std::vector<repos::Project> projects = TRY(repos::list_projects(conn));
  for (repos::Project& project : projects) {
    SummaryRows rows = TRY(read_summary_rows(conn, project.id));
    reads.projects.push_back({std::move(project), std::move(rows)});
  }
  reads.folders = TRY(repos::list_folders(conn));
  JobRows jobs{TRY(repos::list_active_jobs(conn)), TRY(repos::list_recent_jobs(conn))};
  // Busy ids come from every active job and must be taken here, before shown_jobs moves the active
  // rows out of `jobs`.
  reads.busy = busy_project_ids(jobs.active);
  // One reader serves the rows of every shown job on the same connection.
  jobs::JobViewReader job_reads(conn);
  for (repos::JobRow& row : shown_jobs(std::move(jobs))) {
    jobs::JobViewRows rows = TRY(job_reads.rows_of(row));
    reads.jobs.push_back({std::move(row), std::move(rows)});
  }
  return reads;
}

}  // namespace

std::expected<Snapshot, ApiError> get_snapshot(const Engine& engine) {
  SnapshotReads reads = TRY(
      read_db(engine.db(), [](storage::Connection& conn) -> std::expected<SnapshotReads, ApiError> {
        SnapshotReads read = TRY(from_storage(read_snapshot_rows(conn)));
        read.settings = TRY(settings::load_settings(conn));
        return read;
      }));

  Snapshot snapshot;
  for (ProjectReads& project : reads.projects) {
    // The card rows are moved out of reads because each project is summarized only once; the pages
    // are only viewed through a span.
    snapshot.projects.push_back(summarize_project(project.project, std::move(project.rows.card),
                                                  project.rows.pages,
                                                  reads.busy.contains(project.project.id)));
  }
  for (const repos::Folder& folder : reads.folders) {
    snapshot.folders.push_back(Folder{std::to_string(folder.id), folder.name, folder.position});
  }
  for (const JobReads& job : reads.jobs) {
    snapshot.jobs.push_back(
        jobs::job_view(job.row, job.rows, engine.pauses().paused_until(job.row.id)));
  }
  snapshot.settings = std::move(reads.settings);
  return snapshot;
}

}  // namespace engine::views
