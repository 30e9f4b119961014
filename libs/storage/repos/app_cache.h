#pragma once

// The persistent cache of store-app details behind the store clients'
// in-memory caches: the details that do not depend on language once per app,
// the texts per app and language. Freshness is the reader's choice: every
// read names the oldest fetch time it accepts.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

struct AppCacheEntry {
  quor_core::Store store = quor_core::Store::Google;
  std::string app_id;  // the package name on Google Play
  std::optional<std::string> developer;
  std::optional<std::string> icon_url;
  std::optional<std::string> genre;
  std::optional<float> rating;
  std::uint64_t rating_count = 0;
  std::optional<std::uint64_t> installs;
  quor_core::TimePoint fetched_at;
};

struct AppCacheText {
  quor_core::Store store = quor_core::Store::Google;
  std::string app_id;
  std::string language;  // trimmed, ASCII lower case
  std::string name;
  std::optional<std::string> short_description;
  quor_core::TimePoint fetched_at;
};

// Ids per statement of a read; longer lists are read in chunks.
inline constexpr std::size_t kAppCacheReadChunk = 400;

std::expected<AppCacheEntry, StorageError> map_app_cache_row(const Row& row);
std::expected<AppCacheText, StorageError> map_app_cache_text_row(const Row& row);

// Trimmed and ASCII lower-cased; Invalid "language is required" when empty.
std::expected<std::string, StorageError> normalize_language(std::string_view language);

// Stores an app's details and its text of one language together, replacing
// what was stored for them; either both are stored or neither.
std::expected<void, StorageError> store_app_cache_entries(Connection& conn,
                                                          const AppCacheEntry& entry,
                                                          const AppCacheText& text);
// The entries of `app_ids` fetched at or after `oldest`; ids without one are
// missing from the result.
std::expected<std::vector<AppCacheEntry>, StorageError> read_app_cache_entries(
    Connection& conn, quor_core::Store store, std::span<const std::string> app_ids,
    quor_core::TimePoint oldest);
std::expected<std::vector<AppCacheText>, StorageError> read_app_cache_texts(
    Connection& conn, quor_core::Store store, std::span<const std::string> app_ids,
    std::string_view language, quor_core::TimePoint oldest);
// Deletes entries and texts fetched before `time`; returns how many rows.
std::expected<std::int64_t, StorageError> purge_app_cache(Connection& conn,
                                                          quor_core::TimePoint time);

}  // namespace storage::repos
