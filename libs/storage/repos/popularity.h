#pragma once

// Keyword popularity as the popularity sources give it: the latest value per
// store, country, phrase and source (no history, never blended), and the one
// connected account of each source.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/popularity_score.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/error.h"
#include "storage/repos/accounts.h"
#include "storage/row.h"

namespace storage::repos {

using PopularityScore = quor_core::PopularityScore;

// Shared by every read of scores, the board's included.
inline constexpr std::string_view kPopularityColumns =
    "store, country, phrase, source, score, raw, fetched_at";

struct PopularityAccount : AccountRow {
  quor_core::PopularitySource source = quor_core::PopularitySource::Imported;  // one account each
};

std::expected<PopularityScore, StorageError> map_popularity_row(const Row& row);
std::expected<PopularityAccount, StorageError> map_popularity_account_row(const Row& row);

// Writes the scores in one savepoint: the first invalid score (above 100, a
// raw value that is not finite, a bad country, an empty phrase) fails the
// call and none of its scores stays. A phrase differing from a stored one
// only in ASCII case updates that row and keeps its phrase. Returns the
// number of scores.
std::expected<std::size_t, StorageError> upsert_popularity_scores(
    Connection& conn, std::span<const PopularityScore> scores);
// By store, country, phrase.
std::expected<std::vector<PopularityScore>, StorageError> popularity_by_source(
    Connection& conn, quor_core::PopularitySource source);
// Every source's score of the phrase in the market, by source text.
std::expected<std::vector<PopularityScore>, StorageError> popularity_for_phrase(
    Connection& conn, quor_core::Store store, std::string_view country, std::string_view phrase);

std::expected<std::optional<PopularityAccount>, StorageError> get_popularity_account(
    Connection& conn, quor_core::PopularitySource source);
// By id.
std::expected<std::vector<PopularityAccount>, StorageError> list_popularity_accounts(
    Connection& conn);
// Creates the source's account, or replaces label, identity and reference
// of the existing one and clears its status (id, created_at and
// last_tested_at stay).
std::expected<PopularityAccount, StorageError> upsert_popularity_account(
    Connection& conn, quor_core::PopularitySource source, const NewAccount& account,
    quor_core::TimePoint now);
// Deletes the source's account; a source without one is no error.
std::expected<void, StorageError> delete_popularity_account(Connection& conn,
                                                            quor_core::PopularitySource source);
// Deletes every stored score of the source.
std::expected<void, StorageError> delete_popularity_scores(Connection& conn,
                                                           quor_core::PopularitySource source);
// Sets the status and both last_tested_at and updated_at to `time`.
std::expected<void, StorageError> set_popularity_account_status(Connection& conn,
                                                                quor_core::PopularitySource source,
                                                                std::string_view status,
                                                                quor_core::TimePoint time);

}  // namespace storage::repos
