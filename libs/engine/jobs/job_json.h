#pragma once

// The Job record as the page and the bridge receive it.
#include <span>

#include <nlohmann/json_fwd.hpp>

#include "engine/jobs/job_view.h"

namespace engine::jobs {

// camelCase members, every one present, an absent value as null.
nlohmann::json job_to_json(const Job& job);
nlohmann::json jobs_to_value(std::span<const Job> jobs);

}  // namespace engine::jobs
