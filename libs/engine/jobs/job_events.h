#pragma once

// The job events: every path that changes a job row tells the page and the
// bridge through publish_job ("jobs://progress"); changed boards go through
// emit_projects_changed (engine.h).
#include "engine/core/engine.h"
#include "storage/repos/jobs.h"

namespace engine::jobs {

// Sends the row's view with its paused-until time. A view that cannot be
// built is logged ("job view failed") and nothing is sent; the caller never
// hears of it.
void publish_job(const Engine& engine, const storage::repos::JobRow& row);

}  // namespace engine::jobs
