#include "engine/jobs/job_kind.h"

#include <algorithm>

namespace engine::jobs {

std::string_view to_text(JobKind kind) {
  return kJobKindTexts[static_cast<std::size_t>(kind)];
}

JobKind job_kind_from_text(std::string_view text) {
  const auto found = std::find(kJobKindTexts.begin(), kJobKindTexts.end(), text);
  if (found == kJobKindTexts.end()) return JobKind::Check;
  return static_cast<JobKind>(found - kJobKindTexts.begin());
}

}  // namespace engine::jobs
