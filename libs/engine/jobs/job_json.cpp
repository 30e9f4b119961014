/*
 * Builds a JSON array of the jobs in span order; an empty span gives an empty array.
 */
#include "engine/jobs/job_json.h"

#include <nlohmann/json.hpp>

namespace engine::jobs {

nlohmann::json jobs_to_value(std::span<const Job> jobs) {
  nlohmann::json out = nlohmann::json::array();
  for (const Job& job : jobs) out.push_back(api::to_value(job));
  return out;
}

}  // namespace engine::jobs
