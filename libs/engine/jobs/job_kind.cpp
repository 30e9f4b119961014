/*
 * Maps JobKind to and from the names in api::kJobKindNames, using the enum's value as the table
 * index both ways, so the two orders must match.
 */
#include "engine/jobs/job_kind.h"

#include <algorithm>

namespace engine::jobs {

std::string_view to_text(JobKind kind) {
  return api::kJobKindNames[static_cast<std::size_t>(kind)];
}

JobKind job_kind_from_text(std::string_view text) {
  const auto found = std::find(api::kJobKindNames.begin(), api::kJobKindNames.end(), text);
  if (found == api::kJobKindNames.end()) return JobKind::Check;
  return static_cast<JobKind>(found - api::kJobKindNames.begin());
}

}  // namespace engine::jobs
