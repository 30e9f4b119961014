#pragma once

// The job events: every path that changes a job row tells the page and the
// bridge through publish_job ("jobs://progress"); changed boards go through
// emit_projects_changed (engine.h).
#include <nlohmann/json_fwd.hpp>

#include "engine/engine.h"
#include "storage/repos/job_view.h"
#include "storage/repos/jobs.h"

namespace engine::jobs {

// The view's camelCase JSON, the payload of "jobs://progress"; every member
// is present, an absent value as null.
nlohmann::json job_to_json(const storage::repos::Job& job);

// Sends the row's view with its paused-until time. A view that cannot be
// built is logged ("job view failed") and nothing is sent; the caller never
// hears of it.
void publish_job(const Engine& engine, const storage::repos::JobRow& row);

}  // namespace engine::jobs
