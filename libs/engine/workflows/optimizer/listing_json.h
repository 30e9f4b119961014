#pragma once

// A listing as the optimizer document stores it: all seven keys, absent
// texts as null.
#include <nlohmann/json_fwd.hpp>

#include "quor-core/metrics/listing.h"

namespace engine::workflows::optimizer {

nlohmann::json listing_to_value(const quor_core::Listing& listing);

}  // namespace engine::workflows::optimizer
