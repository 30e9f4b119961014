#pragma once

// Stored pages of store search results: at most one per store, country,
// phrase and UTC day. They are both the daily search cache and the rank
// history. Snapshots are shared by every project tracking the search.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/app_summary.h"
#include "quor-core/time.h"
#include "quor-core/try.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/day.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

struct SerpSnapshot {
  std::int64_t id = 0;
  quor_core::Store store = quor_core::Store::Apple;
  std::string country;
  std::string phrase;                   // trimmed; compared ignoring ASCII case
  Day day;                              // the UTC day of the search
  std::vector<std::string> result_ids;  // the results' app ids in result order
  std::vector<quor_core::AppSummary> top;
  std::optional<std::uint8_t> volume;      // 0..100; absent when not measured
  std::optional<std::uint8_t> difficulty;  // 0..100; absent when not measured
  quor_core::TimePoint checked_at;
};

// Every snapshot query selects exactly these, in this order.
inline constexpr std::string_view kSnapshotColumns =
    "id, store, country, phrase, day, result_ids, top, volume, difficulty, checked_at";

// Maps the ten snapshot columns from `first`. A bad day, JSON that does not
// read or a metric outside 0..255 fails the row.
std::expected<SerpSnapshot, StorageError> map_snapshot_row(const Row& row, int first);

// The single-snapshot reads normalise the country (Invalid before any
// query when it is bad) and trim the phrase.
std::expected<std::optional<SerpSnapshot>, StorageError> latest_snapshot(Connection& conn,
                                                                         quor_core::Store store,
                                                                         std::string_view country,
                                                                         std::string_view phrase);
std::expected<std::optional<SerpSnapshot>, StorageError> get_snapshot_for_day(
    Connection& conn, quor_core::Store store, std::string_view country, std::string_view phrase,
    Day day);
// The newest snapshot from a day strictly before `day`.
std::expected<std::optional<SerpSnapshot>, StorageError> previous_snapshot(Connection& conn,
                                                                           quor_core::Store store,
                                                                           std::string_view country,
                                                                           std::string_view phrase,
                                                                           Day day);

// Stores `page` as the row of its store, country, phrase and day: a new row,
// or the same row with result ids, top, metrics and check time replaced
// (its id and its first spelling of the phrase stay). The page's id is not
// read. Returns the row read back. Fails with Invalid before any write for a
// bad country, a phrase that is empty after trimming ("phrase must not be
// empty") or a metric above 100; NotFound "snapshot" (the trimmed phrase)
// when the row cannot be read back.
std::expected<SerpSnapshot, StorageError> upsert_snapshot(Connection& conn,
                                                          const SerpSnapshot& page);

// Sets both metrics; an absent one clears the stored value. Invalid "metric
// must be 0..=100" before any write; NotFound "snapshot" for an unknown id.
std::expected<void, StorageError> set_snapshot_metrics(Connection& conn, std::int64_t id,
                                                       std::optional<std::uint8_t> volume,
                                                       std::optional<std::uint8_t> difficulty);

// The 1-based position of the app in a page's result ids (first exact
// match); none for no app or an app not in the list.
std::optional<std::uint32_t> own_rank(const std::optional<std::string>& store_app_id,
                                      std::span<const std::string> result_ids);

}  // namespace storage::repos
