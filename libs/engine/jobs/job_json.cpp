#include "engine/jobs/job_json.h"

#include <nlohmann/json.hpp>

#include "engine/base/json_writers.h"

namespace engine::jobs {

nlohmann::json job_to_json(const Job& job) {
  return {
      {"id", job.id},
      {"kind", to_text(job.kind)},
      {"projectId", or_null(job.project_id)},
      {"label", job.label},
      {"status", to_text(job.status)},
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

nlohmann::json jobs_to_value(std::span<const Job> jobs) {
  nlohmann::json out = nlohmann::json::array();
  for (const Job& job : jobs) out.push_back(job_to_json(job));
  return out;
}

}  // namespace engine::jobs
