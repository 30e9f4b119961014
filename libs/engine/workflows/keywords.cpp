/*
 * Implements the keyword actions on top of the storage repos. Each single-keyword action parses
 * its id and finds the keyword's project through find_keyword_project before any write. It then
 * checks the typed text with typed_phrase or label_arg, writes through with_db and returns the
 * project id. insert_keywords writes a batch inside one transaction, skipping blank labels and
 * labels already present. add_keyword alone also queues work: under one hold of the database lock
 * it inserts the keyword and a Localize job, whose markets english_search_markets may narrow, and
 * it announces that job only after the lock is released.
 */
#include "engine/workflows/keywords.h"

#include <fmt/format.h>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/base/name_args.h"
#include "engine/core/db_reads.h"
#include "engine/jobs/enqueue.h"
#include "quor-core/markets.h"
#include "quor-core/text/phrase.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/terms.h"
#include "storage/transaction.h"
#include "storage/values.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using storage::Connection;
using storage::StorageError;

// The normal form of a label or phrase the user typed; refused with a
// control character in it, or longer than a label may be. None for a blank
// one, whose meaning is the action's.
std::expected<std::optional<std::string>, ApiError> typed_phrase(TypedName name,
                                                                 std::string_view typed) {
  // Normalisation runs first, so the fault check judges the form that would be stored, not the raw
  // input.
  std::string normalized = quor_core::normalize_phrase(typed);
  TRY(refuse_name_fault(name, quor_core::name_fault(normalized)));
  // An empty normal form is not an error here; each caller decides what it means: label_arg
  // refuses it, and set_term deletes the term.
  if (normalized.empty()) return std::nullopt;
  return normalized;
}

std::expected<std::string, ApiError> label_arg(std::string_view label) {
  std::optional<std::string> normalized = TRY(typed_phrase(TypedName::Keyword, label));
  // A blank label is refused with invalid input rather than passed on, since every keyword written
  // through label_arg must have a label.
  if (!normalized) return std::unexpected(ApiError::invalid_input("keyword label is empty"));
  return *std::move(normalized);
}

}  // namespace

std::expected<std::vector<std::int64_t>, ApiError> insert_keywords(
    const Engine& engine, std::int64_t project_id, const std::vector<NewKeyword>& keywords) {
  // One timestamp serves the whole batch, so every keyword inserted by this call carries the same
  // time.
  auto now = engine.clock().now();
  return with_db(
      engine.db(), [&](Connection& conn) -> std::expected<std::vector<std::int64_t>, StorageError> {
        auto transaction = TRY(storage::Transaction::begin(conn));
        std::vector<std::int64_t> ids;
        for (const NewKeyword& keyword : keywords) {
          std::string label = quor_core::normalize_phrase(keyword.label);
          // Labels that normalise to nothing are skipped without being reported; batch labels are
          // only normalised and go through no name_fault check.
          if (label.empty()) continue;
          // The lookup runs on the same connection inside the open transaction, so a label
          // inserted earlier in this batch is found too: a batch naming the same label twice
          // inserts it once and returns one id.
          if (TRY(repos::find_keyword_by_label(conn, project_id, label))) continue;
          auto inserted = TRY(
              repos::insert_keyword(conn, project_id, label, keyword.source, keyword.section, now));
          // Only newly inserted ids are collected, so the result can be shorter than the input and
          // its positions need not line up with it.
          ids.push_back(inserted.id);
        }
        // Any TRY failure above returns before this commit, leaving the transaction uncommitted.
        TRY(transaction.commit());
        return ids;
      });
}

namespace {

// The markets a keyword added without localisation is searched in as
// typed: those of `countries` where the store is searched in English.
std::vector<std::string> english_search_markets(quor_core::Store store,
                                                std::vector<std::string> countries) {
  std::vector<std::string> english;
  for (std::string& country : countries) {
    // Countries the store's market table does not know are dropped, along with those not searched
    // in English.
    const quor_core::MarketInfo* market = quor_core::find_market(store, country);
    // The matched country string is moved out of the local copy, which is why `countries` is taken
    // by value.
    if (market && market->english_search) english.push_back(std::move(country));
  }
  return english;
}

struct QueuedKeyword {
  AddedKeyword added;
  storage::repos::JobRow job;
};

// keyword.add's storage steps, on the writer's connection under one lock.
// The keyword is written on its own, so a failed queueing leaves it stored.
std::expected<QueuedKeyword, ApiError> insert_and_queue(Connection& conn, std::int64_t project_id,
                                                        std::string_view label, bool localize,
                                                        quor_core::KeywordSection section,
                                                        quor_core::TimePoint now) {
  // The project is read first, so an unknown project fails before the label is checked; its store
  // is needed for the market filter below.
  const repos::Project project = TRY(from_storage(repos::get_project(conn, project_id)));
  const std::string normalized = TRY(label_arg(label));
  // The duplicate check uses the normalised label, the same form insert_keyword is given.
  if (TRY(from_storage(repos::find_keyword_by_label(conn, project_id, normalized)))) {
    return std::unexpected(
        ApiError(ErrorCode::Conflict, fmt::format("\"{}\" is already tracked", normalized)));
  }
  // No transaction surrounds this write, so if insert_job below fails the keyword row stays stored
  // and the error is still returned.
  const repos::Keyword keyword = TRY(from_storage(repos::insert_keyword(
      conn, project_id, normalized, repos::KeywordSource::Manual, section, now)));
  std::optional<std::vector<std::string>> markets;
  // With localize on, markets stays nullopt and the task carries no market list. Without it, only
  // the project's markets searched in English are passed: for example, tracked markets {"us","de"}
  // where only "us" is searched in English give {"us"}.
  if (!localize) {
    markets = english_search_markets(
        project.store, TRY(from_storage(repos::list_project_markets(conn, project_id))));
  }
  // check_after makes the localize job queue a follow-up check once it has added the phrases.
  const jobs::JobTask task = jobs::task::Localize{project_id, std::vector<std::int64_t>{keyword.id},
                                                  std::move(markets), /*check_after=*/true};
  return QueuedKeyword{.added = {.project_id = project_id, .keyword_id = keyword.id},
                       .job = TRY(jobs::insert_job(conn, task, /*manual=*/true, now))};
}

}  // namespace

std::expected<AddedKeyword, ApiError> add_keyword(const Engine& engine, std::string_view project_id,
                                                  std::string_view label, bool localize,
                                                  quor_core::KeywordSection section) {
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  const auto now = engine.clock().now();
  // The lock is taken inside this lambda so that it is released when the lambda returns, before
  // announce_job runs.
  const QueuedKeyword queued = TRY([&]() -> std::expected<QueuedKeyword, ApiError> {
    auto db = TRY(from_storage(engine.db().lock()));
    return insert_and_queue(*db, id, label, localize, section, now);
  }());
  // The job is announced only after both the keyword and its job are stored; any failure above
  // returns before any announcement.
  jobs::announce_job(engine, queued.job);
  return queued.added;
}

std::expected<std::int64_t, ApiError> rename_keyword_label(const Engine& engine,
                                                           std::string_view keyword_id,
                                                           std::string_view label) {
  std::int64_t id = TRY(parse_id_arg("keyword", keyword_id));
  // Looking up the project first makes an unknown keyword fail before an empty label does.
  std::int64_t project_id = TRY(find_keyword_project(engine, id));
  std::string normalized = TRY(label_arg(label));
  auto now = engine.clock().now();
  TRY(with_db(engine.db(),
              [&](Connection& conn) { return repos::rename_keyword(conn, id, normalized, now); }));
  return project_id;
}

std::expected<std::int64_t, ApiError> set_term(const Engine& engine, std::string_view keyword_id,
                                               std::string_view market, std::string_view phrase) {
  std::int64_t id = TRY(parse_id_arg("keyword", keyword_id));
  std::int64_t project_id = TRY(find_keyword_project(engine, id));
  auto project = TRY(load_project(engine, project_id));
  // Market codes are compared as trimmed lower-case ASCII, so " DE " is looked up and stored as
  // "de".
  std::string code = storage::trimmed_ascii_lower(market);
  // The code is checked against the store's whole market table, so a market the project does not
  // track is still accepted.
  if (!quor_core::find_market(project.store, code)) {
    return std::unexpected(ApiError::invalid_input(fmt::format("unknown market \"{}\"", code)));
  }
  const std::optional<std::string> normalized = TRY(typed_phrase(TypedName::SearchPhrase, phrase));
  auto now = engine.clock().now();
  TRY(with_db(engine.db(), [&](Connection& conn) -> std::expected<void, StorageError> {
    // A blank phrase removes this market's term rather than storing an empty one.
    if (!normalized) {
      TRY(repos::delete_term(conn, id, code));
    } else {
      // A typed phrase is saved with source Manual and is upserted, so it takes the place of any
      // phrase stored for this keyword and market.
      TRY(repos::upsert_term(conn, id, code, *normalized, repos::TermSource::Manual, now));
    }
    return {};
  }));
  return project_id;
}

std::expected<std::int64_t, ApiError> set_keyword_hidden(const Engine& engine,
                                                         std::string_view keyword_id, bool hidden) {
  std::int64_t id = TRY(parse_id_arg("keyword", keyword_id));
  // The project lookup doubles as the existence check, so an unknown id fails before anything is
  // written.
  std::int64_t project_id = TRY(find_keyword_project(engine, id));
  auto now = engine.clock().now();
  TRY(with_db(engine.db(),
              [&](Connection& conn) { return repos::set_keyword_hidden(conn, id, hidden, now); }));
  return project_id;
}

std::expected<std::int64_t, ApiError> remove_keyword(const Engine& engine,
                                                     std::string_view keyword_id) {
  std::int64_t id = TRY(parse_id_arg("keyword", keyword_id));
  std::int64_t project_id = TRY(find_keyword_project(engine, id));
  // The project id was fetched before the delete, since the keyword's row is gone once this runs.
  TRY(with_db(engine.db(), [&](Connection& conn) { return repos::delete_keyword(conn, id); }));
  return project_id;
}

}  // namespace engine::workflows
