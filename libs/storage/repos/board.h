#pragma once

// The board of a project: for every keyword, one row per market in which it
// has a term, with the app's current and earlier rank, the rank history of
// recent days, the snapshot's metrics and the stored popularity. Everything
// comes from the stored search snapshots: the app's rank on a day is the
// 1-based position of its store app id in that day's result ids.
//
// One board read is four prepared statements whatever the project's size;
// ranks (app_rank.h) and newest-snapshot look-ups run inside SQLite, the
// history from an index that holds every column it reads.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/day.h"
#include "storage/error.h"
#include "storage/repos/board_statements.h"
#include "storage/repos/keywords.h"
#include "storage/repos/popularity.h"
#include "storage/repos/terms.h"
#include "storage/row.h"
#include "storage/shared_connection.h"
#include "storage/transaction.h"

namespace storage::repos {

// One snapshot seen from a project (read_rank_point).
struct RankPoint {
  Day day;
  // Absent when the app is not among the results or the project has no
  // store app id.
  std::optional<std::uint32_t> rank;
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;
  quor_core::TimePoint checked_at;

  friend bool operator==(const RankPoint&, const RankPoint&) = default;
};

struct BoardWindow {
  Day day;                          // the current point is the newest snapshot on or before it
  std::uint32_t history_days = 60;  // the history window ends on `day`
  // How many days before the current point the earlier point must lie.
  std::uint32_t compare_days = 6;
};

struct BoardMarketRow {
  std::string country;
  std::string phrase;
  TermSource source = TermSource::Manual;
  std::optional<RankPoint> current;
  // The newest snapshot at least compare_days before the current one, else
  // the newest one before it; absent without a current point.
  std::optional<RankPoint> previous;
  std::vector<RankPoint> history;  // inside the window, oldest first
  // One per source, by source text; not limited to the project's markets.
  std::vector<PopularityScore> popularity;

  friend bool operator==(const BoardMarketRow&, const BoardMarketRow&) = default;
};

struct BoardKeyword {
  Keyword keyword;
  std::vector<BoardMarketRow> markets;  // in the project's market order

  friend bool operator==(const BoardKeyword&, const BoardKeyword&) = default;
};

// One exported line: a keyword in one market.
struct BoardExportRow {
  std::string label;
  quor_core::KeywordSection section = quor_core::KeywordSection::Listing;
  KeywordSource keyword_source = KeywordSource::Manual;
  std::string country;
  std::string phrase;
  std::optional<quor_core::PopularitySource> popularity_source;
  std::optional<std::uint32_t> rank;           // of the current point
  std::optional<std::uint32_t> previous_rank;  // of the previous point
  std::optional<Day> day;                      // of the current point
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;
  std::optional<std::uint8_t> popularity;
  bool hidden = false;
};

// One line of the rank-history export.
struct HistoryRow {
  std::string label;
  std::string country;
  std::string phrase;
  RankPoint point;
};

// Every keyword of the project in id order, hidden ones included; a keyword
// without a term in the project's markets has no market rows. Nothing
// partial is returned: any failing statement or row fails the call.
std::expected<std::vector<BoardKeyword>, StorageError> load_board_rows(Connection& conn,
                                                                       std::int64_t project_id,
                                                                       const BoardWindow& window);

// A board read spread over threads: a reader's read transaction and, for
// a board of many keywords, read transactions on read-only connections of
// the reader's own (its helpers) begun on the same state. They begin
// together under the writer's lock, held for those beginnings alone: no
// write commits between them. A smaller board, or a database without a
// file, reads on the reader alone without touching the writer's lock.
class SpreadRead {
 public:
  static std::expected<SpreadRead, StorageError> begin(const SharedConnection& db,
                                                       Connection& reader, std::int64_t project_id);

  // In read transactions on the reader's state; empty for a read alone.
  std::span<Connection> helpers() const { return helpers_; }
  std::expected<void, StorageError> commit();

 private:
  SpreadRead(Transaction main, std::vector<Transaction> helper_reads, std::span<Connection> helpers)
      : main_(std::move(main)), helper_reads_(std::move(helper_reads)), helpers_(helpers) {}

  Transaction main_;
  std::vector<Transaction> helper_reads_;
  std::span<Connection> helpers_;
};

// Other reads of the caller's, run on the reader while the helpers read
// the history.
using MeanwhileReads = std::function<std::expected<void, StorageError>()>;

// load_board_rows inside a SpreadRead on `conn`: the history of a large
// board is read on the helpers while `conn` reads the rest of the board
// and then `meanwhile`.
std::expected<std::vector<BoardKeyword>, StorageError> load_board_rows(
    Connection& conn, std::int64_t project_id, const BoardWindow& window,
    std::span<Connection> helpers, const MeanwhileReads& meanwhile = {});

// The board row of one keyword of the project, read alone; nothing when the
// project has no such keyword.
std::expected<std::optional<BoardKeyword>, StorageError> load_board_keyword(
    Connection& conn, std::int64_t project_id, std::int64_t keyword_id, const BoardWindow& window);

// load_board_rows over other statements of the same shape.
std::expected<std::vector<BoardKeyword>, StorageError> load_board_rows_with(
    Connection& conn, std::int64_t project_id, const BoardWindow& window,
    const BoardStatements& statements);

// The export line of one market row. Its popularity is the score fetched
// last; of scores fetched at the same time, the one later in the list.
BoardExportRow board_export_row(const Keyword& keyword, const BoardMarketRow& market);

// The rank history is read one keyword at a time, so that a large one is
// never held whole: the project's keywords in the history's order, then the
// lines of each. Together they are one line per stored snapshot of the
// project's terms between two days, in every country the terms have, by
// label ignoring ASCII case (unique within a project), country, day.

// The project's keyword ids by label ignoring ASCII case.
std::expected<std::vector<std::int64_t>, StorageError> list_keyword_ids_by_label(
    Connection& conn, std::int64_t project_id);

// One line per stored snapshot of the keyword's terms between the two days
// (inclusive), by country and day; none when the keyword is not the
// project's.
std::expected<std::vector<HistoryRow>, StorageError> load_keyword_history_rows(
    Connection& conn, std::int64_t project_id, std::int64_t keyword_id, Day first, Day last);

std::expected<HistoryRow, StorageError> map_history_row(const Row& row);

// A point from five columns from `first`: day, rank, volume, difficulty,
// check time.
std::expected<RankPoint, StorageError> read_rank_point(const Row& row, int first);

}  // namespace storage::repos
