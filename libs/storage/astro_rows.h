#pragma once

// The rows of Astro's database (another App Store keyword tool) as that app
// keeps them: its apps and its keywords. Only a copy is ever opened; the
// caller judges what the rows hold.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/error.h"

namespace storage {

struct AstroAppRow {
  std::string app_id;  // ZAPPID
  std::string name;    // ZNAME; empty when null
};

// A ZKEYWORD row with the store id of its app. Difficulty and rank are read,
// so a value of the wrong kind there fails the read too, but not kept.
struct AstroKeywordRow {
  std::optional<std::string> app_id;
  std::optional<std::string> store;
  std::optional<std::string> text;
  std::optional<std::int64_t> popularity;
};

struct AstroRows {
  std::vector<AstroAppRow> apps;          // the apps with an id, in Astro's order
  std::vector<AstroKeywordRow> keywords;  // in Astro's order
};

// Opens the database file at `copy` and reads both tables. A ZAPPLICATION
// or ZKEYWORD that is a view or has computed columns is refused before a
// row is read (Invalid "<name> is not a plain table"): a view may run
// without end and a computed column may build values of any size.
std::expected<AstroRows, StorageError> read_astro_rows(const std::filesystem::path& copy);

}  // namespace storage
