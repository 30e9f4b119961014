#pragma once

// The local database of Astro, another App Store keyword tool, read where
// that app keeps it under the home folder. Only a private copy is ever
// opened: Astro's own files are copied, never opened or changed.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::workflows {

struct AstroApp {
  std::string app_id;  // its App Store id
  std::string name;    // empty when Astro has none
  friend bool operator==(const AstroApp&, const AstroApp&) = default;
};

struct AstroKeyword {
  std::string country;                     // an App Store country code, lower case
  std::string text;                        // trimmed, not empty
  std::optional<std::string> app_id;       // the App Store id of its app
  std::optional<std::uint8_t> popularity;  // 1..100
  friend bool operator==(const AstroKeyword&, const AstroKeyword&) = default;
};

struct AstroData {
  std::vector<AstroApp> apps;          // in Astro's order
  std::vector<AstroKeyword> keywords;  // in Astro's order, the usable ones
};

// Astro's database under the engine's home folder; unsupported "home
// directory unknown" without one.
std::expected<std::filesystem::path, ApiError> astro_database_path(const Engine& engine);

// Copies the database and its write-ahead-log companions (those present)
// into a new private folder under `temp_root` (created when missing), reads
// the copy and removes the folder again, whatever happened. Fails not_found
// "Astro database <path> not found", internal with the system's text when
// the copy fails, invalid_input "this is not an Astro database Vantorium can
// read: <error>" for anything the reading cannot use.
std::expected<AstroData, ApiError> read_astro_database(const std::filesystem::path& database,
                                                       const std::filesystem::path& temp_root);

// Where read_astro_database makes its private copies: the data folder's
// "tmp".
std::filesystem::path import_temp_root(const Engine& engine);

// Astro's database at its place under the home folder, read through a
// private copy under import_temp_root.
std::expected<AstroData, ApiError> read_astro_import(const Engine& engine);

// Imports Astro's popularity as imported App Store scores and its keywords
// into projects: the named project (all of Astro's keywords when none is of
// its app), else every App Store project, each receiving the keywords of
// the Astro app with its store id. Gives the number of scores stored.
std::expected<std::size_t, ApiError> import_astro_database(const Engine& engine,
                                                           std::optional<std::int64_t> project_id);

}  // namespace engine::workflows
