#pragma once

// What an import would bring in, as the page receives it for the user to
// confirm first, written from its field table (records_files.cpp) in
// declared order.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/choices.h"

namespace engine::api {

struct ImportPreview {
  quor_core::ImportFormat format = quor_core::ImportFormat::Csv;  // as asked for
  std::uint32_t rows = 0;                                         // usable rows, saturating
  std::vector<std::string> apps;       // Astro's app names in its order; none for a CSV
  std::vector<std::string> keywords;   // distinct, byte order, the first few only
  std::vector<std::string> countries;  // distinct, byte order
  std::uint32_t skipped = 0;           // records a CSV reader skipped, saturating
};

nlohmann::ordered_json to_value(const ImportPreview& preview);

}  // namespace engine::api
