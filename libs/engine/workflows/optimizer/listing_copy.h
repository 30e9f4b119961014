#pragma once

// The project's long-copy draft (description and promotional text), the
// phrases it is measured against, and the analyses of the draft and of the
// live listing. The optimizer's read recomputes the analyses each time; the
// stored ones are carried along as they are.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/workflows/optimizer/copy_analysis.h"
#include "quor-core/json/record.h"

namespace engine::workflows::optimizer {

// Default-constructed it is the empty copy, a new document's.
struct ListingCopy {
  std::optional<std::string> description;       // none: no draft
  std::optional<std::string> promotional_text;  // App Store listings only
  bool publish_description = false;             // a publish sends the draft description
  bool publish_promotional_text = false;
  // The user's choice; empty: the core phrases, else the best measured ones.
  std::vector<std::string> target_phrases;
  std::optional<std::string> rationale;        // the copy writer's explanation
  std::vector<CopyAnalysis> analysis;          // of the draft
  std::vector<CopyAnalysis> current_analysis;  // of the live listing's copy

  friend bool operator==(const ListingCopy&, const ListingCopy&) = default;
};

// Every key may be missing and takes the empty copy's value.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ListingCopy>);

// All eight keys, absent texts as null. (Json: see listing_json.h.)
template <typename Json = nlohmann::json>
Json to_value(const ListingCopy& copy);

}  // namespace engine::workflows::optimizer
