#include "storage/repos/board.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <future>
#include <thread>
#include <unordered_map>
#include <utility>

#include "quor-core/text/lower_case.h"
#include "quor-core/threads/task_pool.h"
#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/repos/board_statements.h"
#include "storage/transaction.h"

namespace storage::repos {
namespace {

// What one read covers: the project's keywords, or only one of them.
struct BoardScope {
  const BoardStatements& statements;
  std::int64_t project_id;
  std::optional<std::int64_t> keyword_id;
};

// Starts `stmt` with `args`, and the keyword id as ?`keyword_at` when the
// scope is one keyword.
template <typename... Args>
std::expected<void, StorageError> start_in(Statement& stmt, const BoardScope& scope, int keyword_at,
                                           const Args&... args) {
  TRY(stmt.start(args...));
  if (scope.keyword_id) TRY(stmt.bind_at(keyword_at, *scope.keyword_id));
  return {};
}

// The first day of a window of `days` days ending on `last`, clamped so that
// a window reaching further back covers every stored day.
Day window_start(Day last, std::uint32_t days) {
  return days == 0 ? last : days_before(last, days - 1);
}

struct TermKey {
  std::int64_t keyword_id;
  std::string country;
  friend bool operator==(const TermKey&, const TermKey&) = default;
};

struct TermKeyHash {
  std::size_t operator()(const TermKey& key) const {
    return std::hash<std::int64_t>()(key.keyword_id) * 31 + std::hash<std::string>()(key.country);
  }
};

using HistoryByTerm = std::unordered_map<TermKey, std::vector<RankPoint>, TermKeyHash>;
// Keyed by country, a unit separator and the lower-cased phrase.
using PopularityBySearch = std::unordered_map<std::string, std::vector<PopularityScore>>;

std::string search_key(std::string_view country, std::string_view phrase) {
  std::string key(country);
  key += '\x1f';
  key += quor_core::to_lower_case(phrase);
  return key;
}

std::expected<std::optional<RankPoint>, StorageError> optional_point(const Row& row, int first) {
  if (!TRY(row.get<std::optional<std::string>>(first))) return std::nullopt;
  return read_rank_point(row, first);
}

// A market row without its history and popularity, and its keyword id.
struct MarketRowOf {
  std::int64_t keyword_id;
  BoardMarketRow row;
};

std::expected<MarketRowOf, StorageError> map_market_row(const Row& row) {
  MarketRowOf m;
  m.keyword_id = TRY(row.get<std::int64_t>(0));
  m.row.country = TRY(row.get<std::string>(1));
  m.row.phrase = TRY(row.get<std::string>(2));
  m.row.source = TRY(row.get<TermSource>(3));
  m.row.current = TRY(optional_point(row, 4));
  m.row.previous = TRY(optional_point(row, 9));
  return m;
}

// Adds the point of a history row to its term's points.
std::expected<void, StorageError> add_history_point(HistoryByTerm& history, const Row& row) {
  TermKey key{TRY(row.get<std::int64_t>(0)), TRY(row.get<std::string>(1))};
  history[std::move(key)].push_back(TRY(read_rank_point(row, 2)));
  return {};
}

// Binds the window's days as ?2 and ?3 after the project id.
template <typename... Args>
std::expected<void, StorageError> start_history(Statement& stmt, const BoardScope& scope,
                                                const BoardWindow& window, const Args&... args) {
  const Day first = window_start(window.day, window.history_days);
  return start_in(stmt, scope, 4, scope.project_id, format_day(first), format_day(window.day),
                  args...);
}

std::expected<HistoryByTerm, StorageError> load_history_points(Connection& conn,
                                                               const BoardScope& scope,
                                                               const BoardWindow& window) {
  auto stmt = TRY(sql_of(conn).prepare_cached(scope.statements.history));
  TRY(start_history(stmt, scope, window));
  HistoryByTerm history;
  while (TRY(stmt.step())) TRY(add_history_point(history, stmt.row()));
  return history;
}

// The history read in parts over reader connections at once; 8 parts
// measured about three times faster than one on a large board.
constexpr std::size_t kHistoryParts = 8;
// A board read inside one read transaction has one helper: it reads the
// history while the reader reads everything else of the board, which on a
// large board is about as much work. More helpers measured hardly faster
// on two cores and each one adds its connection's and its part's memory.
constexpr std::size_t kBoardHelpers = 1;
// A board of fewer keywords reads faster whole than handed round.
constexpr std::int64_t kKeywordsToSpread = 64;

// The workers that read the parts, shared by every board read: the parts of
// one read run at once, and reads hold the connection (and its readers) one
// at a time, so this many serve any burst of reads without a thread start.
quor_core::TaskPool& history_workers() {
  static quor_core::TaskPool workers(kHistoryParts);
  return workers;
}

// One part of the history: a reader inside a read transaction (its own,
// or one its owner ends), with its statement stepped once.
struct HistoryPart {
  Connection* reader;
  std::optional<Transaction> read;
  Statement stmt;
  bool has_row;
};

std::expected<HistoryByTerm, StorageError> finish_history_part(HistoryPart part) {
  HistoryByTerm history;
  for (bool more = part.has_row; more; more = TRY(part.stmt.step())) {
    TRY(add_history_point(history, part.stmt.row()));
  }
  if (part.read) TRY(part.read->commit());
  part.reader->release_memory();
  return history;
}

// The parts started on the workers. They use the readers, so they are waited
// for however the read ends, its failures included.
class RunningParts {
 public:
  RunningParts() = default;
  RunningParts(RunningParts&&) = default;
  RunningParts& operator=(RunningParts&&) = delete;
  RunningParts(const RunningParts&) = delete;
  RunningParts& operator=(const RunningParts&) = delete;
  ~RunningParts() {
    for (auto& part : parts) {
      if (part.valid()) part.wait();
    }
  }

  std::vector<std::future<std::expected<HistoryByTerm, StorageError>>> parts;
};

// Starts one part per reader over consecutive runs of the keywords (in id
// order), each on a history worker. Readers already inside read
// transactions on the caller's state (`begun`) read in them. Otherwise the
// caller holds an immediate transaction on the writer connection: the
// database's write lock, so no connection of this process or another can
// commit until it ends; each reader begins its read transaction and steps
// its statement once before the next one starts; that first step fixes the
// reader's snapshot of the WAL, so every part, and the writer's own reads,
// see one and the same state.
std::expected<RunningParts, StorageError> start_history_parts(
    std::span<Connection> readers, bool begun, const BoardScope& scope, const BoardWindow& window,
    const std::vector<Keyword>& keywords) {
  const std::size_t parts = std::min(readers.size(), keywords.size());
  std::vector<HistoryPart> started;
  for (std::size_t i = 0; i < parts; ++i) {
    const Keyword& first = keywords[i * keywords.size() / parts];
    const Keyword& last = keywords[(i + 1) * keywords.size() / parts - 1];
    Connection& reader = readers[i];
    std::optional<Transaction> read;
    if (!begun) read.emplace(TRY(Transaction::begin(reader)));
    auto stmt = TRY(sql_of(reader).prepare_cached(scope.statements.history_part));
    TRY(start_history(stmt, scope, window, first.id, last.id));
    const bool has_row = TRY(stmt.step());
    started.push_back({&reader, std::move(read), std::move(stmt), has_row});
  }
  RunningParts running;
  for (HistoryPart& part : started) {
    std::packaged_task<std::expected<HistoryByTerm, StorageError>()> finish(
        [part = std::move(part)]() mutable { return finish_history_part(std::move(part)); });
    running.parts.push_back(finish.get_future());
    quor_core::TaskPool::Task task = [finish = std::move(finish)]() mutable { finish(); };
    // No worker at all: the part is read here, after the others have started.
    if (!history_workers().run(std::move(task))) task();
  }
  return running;
}

// Waits for every part; their terms are disjoint.
std::expected<HistoryByTerm, StorageError> join_history_parts(RunningParts running) {
  HistoryByTerm history;
  std::optional<StorageError> failed;
  for (auto& part : running.parts) {
    auto points = part.get();
    if (!points) {
      if (!failed) failed = std::move(points.error());
      continue;
    }
    history.merge(*points);
  }
  if (failed) return std::unexpected(*std::move(failed));
  return history;
}

std::expected<PopularityBySearch, StorageError> load_popularity(Connection& conn,
                                                                const BoardScope& scope) {
  auto stmt = TRY(sql_of(conn).prepare_cached(scope.statements.popularity));
  TRY(start_in(stmt, scope, 2, scope.project_id));
  PopularityBySearch popularity;
  while (TRY(stmt.step())) {
    PopularityScore score = TRY(map_popularity_row(stmt.row()));
    popularity[search_key(score.market.country, score.phrase)].push_back(std::move(score));
  }
  return popularity;
}

// Where the history comes from: read now, or the parts already running.
using HistorySource = std::function<std::expected<HistoryByTerm, StorageError>()>;

// The market rows by keyword id, each with its history and popularity.
std::expected<std::unordered_map<std::int64_t, std::vector<BoardMarketRow>>, StorageError>
load_market_rows(Connection& conn, const BoardScope& scope, const BoardWindow& window,
                 const HistorySource& history_of) {
  auto stmt = TRY(sql_of(conn).prepare_cached(scope.statements.market_rows));
  TRY(start_in(stmt, scope, 4, scope.project_id, format_day(window.day),
               static_cast<std::int64_t>(window.compare_days)));
  std::vector<MarketRowOf> rows;
  while (TRY(stmt.step())) rows.push_back(TRY(map_market_row(stmt.row())));
  const PopularityBySearch popularity = TRY(load_popularity(conn, scope));
  HistoryByTerm history = TRY(history_of());

  std::unordered_map<std::int64_t, std::vector<BoardMarketRow>> by_keyword;
  for (MarketRowOf& m : rows) {
    if (auto points = history.find(TermKey{m.keyword_id, m.row.country}); points != history.end()) {
      m.row.history = std::move(points->second);
      history.erase(points);
    }
    if (auto scores = popularity.find(search_key(m.row.country, m.row.phrase));
        scores != popularity.end()) {
      m.row.popularity = scores->second;
    }
    by_keyword[m.keyword_id].push_back(std::move(m.row));
  }
  return by_keyword;
}

// The keywords with their market rows, in the keywords' order.
std::expected<std::vector<BoardKeyword>, StorageError> read_board(Connection& conn,
                                                                  const BoardScope& scope,
                                                                  std::vector<Keyword> keywords,
                                                                  const BoardWindow& window,
                                                                  const HistorySource& history_of) {
  auto markets = TRY(load_market_rows(conn, scope, window, history_of));
  std::vector<BoardKeyword> board;
  board.reserve(keywords.size());
  for (Keyword& keyword : keywords) {
    BoardKeyword entry{std::move(keyword), {}};
    if (auto rows = markets.find(entry.keyword.id); rows != markets.end()) {
      entry.markets = std::move(rows->second);
    }
    board.push_back(std::move(entry));
  }
  return board;
}

const PopularityScore* latest_score(const std::vector<PopularityScore>& scores) {
  const PopularityScore* latest = nullptr;
  for (const PopularityScore& score : scores) {
    if (!latest || score.fetched_at >= latest->fetched_at) latest = &score;
  }
  return latest;
}

}  // namespace

std::expected<RankPoint, StorageError> read_rank_point(const Row& row, int first) {
  RankPoint p;
  p.day = TRY(read_day_column(row, first));
  p.rank = TRY(row.get<std::optional<std::uint32_t>>(first + 1));
  p.volume = TRY(row.get<std::optional<std::uint8_t>>(first + 2));
  p.difficulty = TRY(row.get<std::optional<std::uint8_t>>(first + 3));
  p.checked_at = TRY(row.get<quor_core::TimePoint>(first + 4));
  return p;
}

std::expected<std::vector<BoardKeyword>, StorageError> load_board_rows(Connection& conn,
                                                                       std::int64_t project_id,
                                                                       const BoardWindow& window) {
  return load_board_rows_with(conn, project_id, window, project_board_statements());
}

std::expected<std::vector<BoardKeyword>, StorageError> load_board_rows_with(
    Connection& conn, std::int64_t project_id, const BoardWindow& window,
    const BoardStatements& statements) {
  const BoardScope scope{statements, project_id, std::nullopt};
  // Inside a caller's transaction the readers could not see its writes.
  std::span<Connection> readers;
  if (!statements.history_part.empty() && !conn.in_transaction()) {
    readers = TRY(conn.readers(kHistoryParts));
  }
  if (readers.empty()) {
    return read_board(conn, scope, TRY(list_keywords(conn, project_id)), window,
                      [&] { return load_history_points(conn, scope, window); });
  }
  Transaction write_lock = TRY(Transaction::begin_immediate(conn));
  std::vector<Keyword> keywords = TRY(list_keywords(conn, project_id));
  auto running = TRY(start_history_parts(readers, /*begun=*/false, scope, window, keywords));
  // The writer's own statements run while the parts do; the write lock ends
  // with them, the parts keep their snapshots.
  return read_board(conn, scope, std::move(keywords), window,
                    [&]() -> std::expected<HistoryByTerm, StorageError> {
                      TRY(write_lock.commit());
                      return join_history_parts(std::move(running));
                    });
}

std::expected<std::vector<BoardKeyword>, StorageError> load_board_rows(
    Connection& conn, std::int64_t project_id, const BoardWindow& window,
    std::span<Connection> helpers, const MeanwhileReads& meanwhile) {
  const BoardStatements& statements = project_board_statements();
  const BoardScope scope{statements, project_id, std::nullopt};
  std::vector<Keyword> keywords = TRY(list_keywords(conn, project_id));
  if (helpers.empty()) {
    return read_board(conn, scope, std::move(keywords), window,
                      [&]() -> std::expected<HistoryByTerm, StorageError> {
                        if (meanwhile) TRY(meanwhile());
                        return load_history_points(conn, scope, window);
                      });
  }
  auto running = TRY(start_history_parts(helpers, /*begun=*/true, scope, window, keywords));
  return read_board(conn, scope, std::move(keywords), window,
                    [&]() -> std::expected<HistoryByTerm, StorageError> {
                      if (meanwhile) TRY(meanwhile());
                      return join_history_parts(std::move(running));
                    });
}

std::expected<SpreadRead, StorageError> SpreadRead::begin(const SharedConnection& db,
                                                          Connection& reader,
                                                          std::int64_t project_id) {
  auto count =
      TRY(sql_of(reader).prepare_cached("SELECT count(*) FROM keywords WHERE project_id = ?1"));
  const auto keywords =
      TRY(count.query_one([](const Row& row) { return row.get<std::int64_t>(0); }, project_id));
  std::span<Connection> helpers;
  if (keywords.value_or(0) >= kKeywordsToSpread) helpers = TRY(reader.readers(kBoardHelpers));
  // Without the writer's lock (poisoned, which stops writes, not reads) the
  // read runs alone.
  std::optional<SharedConnection::Lock> writer;
  if (!helpers.empty()) {
    if (auto locked = db.lock()) writer.emplace(*std::move(locked));
  }
  if (!writer) return SpreadRead(TRY(Transaction::begin(reader)), {}, {});
  // A read statement fixes the state a read transaction sees.
  constexpr std::string_view kFirstRead = "PRAGMA schema_version";
  Transaction main = TRY(Transaction::begin(reader));
  TRY(sql_of(reader).execute_batch(kFirstRead));
  std::vector<Transaction> helper_reads;
  for (Connection& helper : helpers) {
    helper_reads.push_back(TRY(Transaction::begin(helper)));
    TRY(sql_of(helper).execute_batch(kFirstRead));
  }
  return SpreadRead(std::move(main), std::move(helper_reads), helpers);
}

std::expected<void, StorageError> SpreadRead::commit() {
  for (Transaction& read : helper_reads_) TRY(read.commit());
  return main_.commit();
}

std::expected<std::optional<BoardKeyword>, StorageError> load_board_keyword(
    Connection& conn, std::int64_t project_id, std::int64_t keyword_id, const BoardWindow& window) {
  std::optional<Keyword> keyword = TRY(find_project_keyword(conn, project_id, keyword_id));
  if (!keyword) return std::nullopt;
  const BoardScope scope{keyword_board_statements(), project_id, keyword_id};
  std::vector<Keyword> keywords;
  keywords.push_back(*std::move(keyword));
  return std::move(TRY(read_board(conn, scope, std::move(keywords), window, [&] {
                     return load_history_points(conn, scope, window);
                   })).front());
}

BoardExportRow board_export_row(const Keyword& keyword, const BoardMarketRow& market) {
  BoardExportRow e;
  e.label = keyword.label;
  e.section = keyword.section;
  e.keyword_source = keyword.source;
  e.country = market.country;
  e.phrase = market.phrase;
  if (const PopularityScore* score = latest_score(market.popularity)) {
    e.popularity_source = score->source;
    e.popularity = score->score;
  }
  if (market.current) {
    e.rank = market.current->rank;
    e.day = market.current->day;
    e.volume = market.current->volume;
    e.difficulty = market.current->difficulty;
  }
  if (market.previous) e.previous_rank = market.previous->rank;
  e.hidden = keyword.hidden;
  return e;
}

std::expected<std::vector<std::int64_t>, StorageError> list_keyword_ids_by_label(
    Connection& conn, std::int64_t project_id) {
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "SELECT id FROM keywords WHERE project_id = ?1 ORDER BY label COLLATE NOCASE"));
  return stmt.query_all([](const Row& row) { return row.get<std::int64_t>(0); }, project_id);
}

std::expected<std::vector<HistoryRow>, StorageError> load_keyword_history_rows(
    Connection& conn, std::int64_t project_id, std::int64_t keyword_id, Day first, Day last) {
  static const std::string sql =
      "SELECT k.label, t.country, t.phrase, " + point_columns("s", app_rank_of("s")) +
      " FROM projects p JOIN keywords k ON k.project_id = p.id JOIN terms t ON t.keyword_id = "
      "k.id JOIN serp_snapshots s ON s.store = p.store AND s.country = t.country AND s.phrase = "
      "t.phrase AND s.day BETWEEN ?2 AND ?3 WHERE p.id = ?1 AND k.id = ?4 ORDER BY t.country, "
      "s.day";
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_history_row, project_id, format_day(first), format_day(last),
                        keyword_id);
}

std::expected<HistoryRow, StorageError> map_history_row(const Row& row) {
  HistoryRow h;
  h.label = TRY(row.get<std::string>(0));
  h.country = TRY(row.get<std::string>(1));
  h.phrase = TRY(row.get<std::string>(2));
  h.point = TRY(read_rank_point(row, 3));
  return h;
}

}  // namespace storage::repos
