#pragma once

// The copy answer's own check: what the copy analysis finds wrong with the
// texts the writer returned.
#include <span>
#include <string>
#include <vector>

#include "ai/tasks/copy_answer.h"
#include "engine/workflows/optimizer/copy_analysis.h"

namespace engine::workflows::optimizer {

// For each requested field in order, the analysis warnings of the draft's
// text against the first four target phrases, less those ending in
// "is empty" (the answer's reader reports blank fields itself).
ai::tasks::CopyCheck copy_field_problems(std::vector<CopyField> fields,
                                         std::span<const std::string> targets,
                                         quor_core::Store store);

}  // namespace engine::workflows::optimizer
