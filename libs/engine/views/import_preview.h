#pragma once

// What an import would bring in, for the user to confirm first: a CSV
// keyword list's rows, keywords and countries, or Astro's apps and
// keywords. Nothing is written by a preview.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/import_preview.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/choices.h"

namespace engine::views {

// At most this many keywords are listed, the first in byte order.
inline constexpr std::size_t kPreviewKeywords = 50;

using api::ImportPreview;
using api::to_value;

// The CSV text read for the App Store with "us" for rows without a
// country, reported under `format`. A text holding a private key is
// refused without being read.
std::expected<ImportPreview, ApiError> preview_csv_import(const Engine& engine,
                                                          std::string_view text,
                                                          quor_core::ImportFormat format);

// Astro's database at its place under the home folder, read through a
// private copy.
std::expected<ImportPreview, ApiError> preview_astro_import(const Engine& engine);

// The read command: the content as a CSV when the format is "csv" or the
// content is not blank, else Astro's database.
std::expected<ImportPreview, ApiError> import_preview(const Engine& engine,
                                                      std::string_view content,
                                                      quor_core::ImportFormat format);

}  // namespace engine::views
