#include "engine/jobs/job_events.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/jobs/job_json.h"
#include "quor-core/log.h"
#include "storage/repos/job_view.h"

namespace engine::jobs {

void publish_job(const Engine& engine, const storage::repos::JobRow& row) {
  auto view = storage::repos::job_view(engine.db(), row, engine.pauses().paused_until(row.id));
  if (!view) {
    quor_core::log::warn("engine::jobs", "job view failed", {{"error", view.error().message()}});
    return;
  }
  engine.events().send(
      JobProgress{std::make_shared<const nlohmann::json>(views::job_to_json(*view))});
}

}  // namespace engine::jobs
