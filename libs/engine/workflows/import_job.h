#pragma once

// Bringing a keyword file or Astro's database in: the body of the import
// job, and the "import.file" action that previews an import or queues it.
#include <expected>

#include "engine/api/action_data.h"
#include "engine/base/api_error.h"
#include "engine/core/dispatch_frame.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"

namespace engine::workflows {

// A file (format "csv", or any non-blank path) is read whole within the
// size cap and imported as CSV under its file name; format "astro" with a
// blank path imports Astro's database. One unit of progress.
std::expected<void, ApiError> run_import(const jobs::JobCtx& ctx, const jobs::task::Import& task);

// The path an agent sends must pass the agent file rule (Astro's own
// database excepted); the page's is taken as sent. A preview only checks
// that one can be made: the file is read within the size cap and
// previewed, and nothing is announced. Otherwise the import job is queued
// for the project, if one is named.
ArmResult import_file(const Engine& engine, const api::ImportFile& action, bool from_agent);

}  // namespace engine::workflows
