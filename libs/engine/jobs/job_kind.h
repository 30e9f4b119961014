#pragma once

// What kind of work a job row is (the API's JobKind: its kind column stores
// the kind's name, and the page and the bridge show it).
#include <string_view>

#include "engine/api/job.h"

namespace engine::jobs {

using api::JobKind;

std::string_view to_text(JobKind kind);
// Exact comparison; any other text (an old or misspelt kind) is Check.
JobKind job_kind_from_text(std::string_view text);

}  // namespace engine::jobs
