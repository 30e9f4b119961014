#pragma once

// Publishing the optimized listing to the project's developer console: the
// "optimizer.publish" arm, which asks the user first when an agent asks,
// and the job that writes the listings to the console and keeps what was
// published.
#include <cstdint>
#include <expected>
#include <stop_token>

#include "engine/api/action_optimizer_locales.h"
#include "engine/base/api_error.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine {

class Engine;

namespace jobs {
class JobCtx;
}

namespace workflows {

// The project needs a console account. An agent's publish is shown to the
// user, and queued only once approved; the job then publishes the approved
// listings and nothing an agent edits afterwards. The page's publish is
// queued without asking, with the listings of the document as it is.
// Gives the project's id.
std::expected<std::int64_t, ApiError> queue_publish(const Engine& engine,
                                                    const api::OptimizerPublish& publish,
                                                    bool from_agent, std::stop_token stop);

// Without listings in the payload (queued by an older version) the
// document's current listings are published, after the user approved them
// once more.
std::expected<void, ApiError> publish_job(const jobs::JobCtx& ctx,
                                          const storage::repos::Project& project,
                                          const jobs::task::Publish& task);

}  // namespace workflows
}  // namespace engine
