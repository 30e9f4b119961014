/*
 * Builds a row's view through load_job_view and sends it once as a JobProgress event, its JSON
 * shared read-only through a shared_ptr.
 */
#include "engine/jobs/job_events.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/api/job.h"
#include "engine/jobs/job_view.h"
#include "quor-core/log.h"

namespace engine::jobs {

void publish_job(const Engine& engine, const storage::repos::JobRow& row) {
  auto view = load_job_view(engine, row);
  if (!view) {
    quor_core::log::warn("engine::jobs", "job view failed", {{"error", view.error().message}});
    return;
  }
  engine.events().send(JobProgress{std::make_shared<const nlohmann::json>(api::to_value(*view))});
}

}  // namespace engine::jobs
