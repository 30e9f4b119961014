#include "engine/jobs/job_events.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "quor-core/log.h"

namespace engine::jobs {

namespace {

template <typename T>
nlohmann::json or_null(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json job_to_json(const storage::repos::Job& job) {
  return {
      {"id", job.id},
      {"kind", std::string(to_text(job.kind))},
      {"projectId", or_null(job.project_id)},
      {"label", job.label},
      {"status", std::string(to_text(job.status))},
      {"done", job.done},
      {"total", job.total},
      {"etaSeconds", or_null(job.eta_seconds)},
      {"startedAt", or_null(job.started_at)},
      {"finishedAt", or_null(job.finished_at)},
      {"error", or_null(job.error)},
      {"manual", job.manual},
      {"message", or_null(job.message)},
      {"pausedUntil", or_null(job.paused_until)},
  };
}

void publish_job(const Engine& engine, const storage::repos::JobRow& row) {
  auto view = storage::repos::job_view(engine.db(), row, engine.pauses().paused_until(row.id));
  if (!view) {
    quor_core::log::warn("engine::jobs", "job view failed", {{"error", view.error().message()}});
    return;
  }
  engine.events().send(JobProgress{std::make_shared<const nlohmann::json>(job_to_json(*view))});
}

}  // namespace engine::jobs
