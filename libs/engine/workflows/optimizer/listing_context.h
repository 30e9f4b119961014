#pragma once

// The listing context of the copy writer's brief: the short fields of the
// listing the long copy goes with.
#include <string>

#include "engine/workflows/optimizer/optimizer_doc.h"

namespace engine::workflows::optimizer {

// The chosen option's listing (its id matched exactly), else the current
// one: a line "field: text" per short field it holds (title, subtitle,
// keywords, short_description, in that order, empty texts included), joined
// by line feeds with none after the last. Nothing present gives "".
std::string listing_context_lines(const OptimizerDoc& doc);

}  // namespace engine::workflows::optimizer
