#pragma once

// The stored and sent form of a copy analysis: camelCase keys, the coverage
// as a percentage and both percentages to one decimal.
#include <nlohmann/json_fwd.hpp>

#include "engine/workflows/optimizer/copy_analysis.h"
#include "quor-core/json/record.h"

namespace engine::workflows::optimizer {

// A missing coveragePct reads as 0; a percentage read is divided by 100.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<PhraseDensity>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CopyAnalysis>);

// (Json: see listing_json.h.)
template <typename Json = nlohmann::json>
Json to_value(const CopyAnalysis& analysis);

}  // namespace engine::workflows::optimizer
