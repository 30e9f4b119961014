#pragma once

// A list of jobs as the page and the bridge receive it.
#include <span>

#include <nlohmann/json_fwd.hpp>

#include "engine/jobs/job_view.h"

namespace engine::jobs {

// Each job as api::to_value writes it.
nlohmann::json jobs_to_value(std::span<const Job> jobs);

}  // namespace engine::jobs
