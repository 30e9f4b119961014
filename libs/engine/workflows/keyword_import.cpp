/*
 * Imports keyword CSVs. import_csv_file first records a pending import row. It then parses the
 * text, checks the project has room, stores the normalized scores, reloads the popularity
 * registry, and adds keywords with their terms for the project's markets. The row is closed
 * through RecordedImport::finish with either a summary or the failure. Writes go in batches of
 * kImportBatch, each batch in its own with_db hold.
 */
#include "engine/workflows/keyword_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/base/db_call.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/popularity_sources.h"
#include "popularity/import/popularity_csv.h"
#include "quor-core/log.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "storage/repos/imports.h"
#include "storage/repos/keywords.h"
#include "storage/repos/popularity.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/terms.h"
#include "storage/transaction.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using storage::Connection;
using storage::StorageError;

constexpr std::string_view kTransferLog = "engine::workflows::transfer";
// Rows written per hold of the database: a long list goes in steps, and
// every other reader and writer gets its turn between them.
constexpr std::size_t kImportBatch = 500;

}  // namespace

std::expected<std::vector<std::string>, ApiError> check_imported_keyword_room(
    const Engine& engine, const repos::Project& project, std::span<const PhrasePair> pairs) {
  // The project's market countries; only pairs of these countries count or get written.
  std::vector<std::string> countries;
  std::size_t keywords = 0;
  std::unordered_set<std::string> labels;  // in ASCII lower case, as labels compare
  // Markets and existing keywords are read under one hold.
  TRY(with_db(engine.db(), [&](Connection& conn) -> std::expected<void, StorageError> {
    countries = TRY(repos::list_project_markets(conn, project.id));
    for (const repos::Keyword& keyword : TRY(repos::list_keywords(conn, project.id))) {
      labels.insert(quor_core::ascii_lower(keyword.label));
    }
    return {};
  }));
  // Existing keywords are counted by distinct lower-cased label, so "Foo" and "foo" count once.
  keywords = labels.size();
  for (const PhrasePair& pair : pairs) {
    // Pairs outside the project's markets add nothing, just as add_imported_keywords skips them.
    if (std::ranges::find(countries, pair.country) == countries.end()) continue;
    // A phrase already present, or repeated in the import, counts once. Example: with 9,999
    // labels, two pairs whose phrases normalize to the same new label reach 10,000, which is
    // allowed; one more distinct label makes 10,001, which is refused.
    if (labels.insert(quor_core::ascii_lower(quor_core::normalize_phrase(pair.phrase))).second) {
      ++keywords;
    }
  }
  // Exactly kMaxProjectKeywords is allowed.
  if (keywords > kMaxProjectKeywords) {
    return std::unexpected(ApiError::invalid_input(fmt::format(
        "this import would bring \"{}\" to {} keywords, more than the {} a project can hold; "
        "import a shorter list or remove keywords first",
        project.name, keywords, kMaxProjectKeywords)));
  }
  return countries;
}

std::expected<std::size_t, ApiError> store_imported_scores(
    const Engine& engine, std::vector<quor_core::PopularityScore> scores) {
  // Normalizes the function's own copy in place, before anything is stored.
  for (quor_core::PopularityScore& score : scores) {
    score.phrase = quor_core::normalize_phrase(score.phrase);
  }
  std::size_t stored = 0;
  // Example: 1,200 scores go as 0–499, 500–999 and 1000–1199, which is three holds of the
  // database.
  for (std::size_t at = 0; at < scores.size(); at += kImportBatch) {
    const std::span<const quor_core::PopularityScore> batch =
        std::span(scores).subspan(at, std::min(kImportBatch, scores.size() - at));
    // Adds up each batch's count. A failing batch returns its error, and the batches already
    // written stay stored.
    stored += TRY(with_db(engine.db(), [&](Connection& conn) {
      return repos::upsert_popularity_scores(conn, batch);
    }));
  }
  return stored;
}

// Phrases are copied as parsed, not normalized; the room check and add_imported_keywords normalize
// them themselves.
std::vector<PhrasePair> imported_phrase_pairs(std::span<const quor_core::PopularityScore> scores) {
  std::vector<PhrasePair> pairs;
  pairs.reserve(scores.size());
  for (const quor_core::PopularityScore& score : scores) {
    pairs.push_back({score.market.country, score.phrase});
  }
  return pairs;
}

std::expected<void, ApiError> refuse_key_text(std::string_view text) {
  // The whole text is searched before any parsing, so no part of a key reaches the parser.
  if (text.find("PRIVATE KEY-----") == std::string_view::npos) return {};
  return std::unexpected(ApiError::invalid_input(
      "this file holds a private key, not keywords; choose a CSV keyword list instead"));
}

std::expected<popularity::ParsedPopularityCsv, ApiError> read_keyword_csv(
    const Engine& engine, std::string_view text, quor_core::Store store,
    const std::optional<std::string>& default_country) {
  TRY(refuse_key_text(text));
  auto parsed = popularity::parse_popularity_csv(engine.clock(), text, store, default_country);
  // Parse failures become ApiErrors through from_popularity.
  if (!parsed) return std::unexpected(ApiError::from_popularity(parsed.error()));
  return *std::move(parsed);
}

std::expected<popularity::ParsedPopularityCsv, ApiError> read_preview_csv(const Engine& engine,
                                                                          std::string_view text) {
  // A preview always parses as the App Store with "us" for rows lacking a country.
  return read_keyword_csv(engine, text, quor_core::Store::Apple, std::string("us"));
}

std::expected<RecordedImport, ApiError> RecordedImport::start(const Engine& engine,
                                                              quor_core::ImportFormat format,
                                                              std::string_view path) {
  const quor_core::TimePoint now = engine.clock().now();
  // The row is inserted with `path` as given; its time is read once, just before.
  const auto record = TRY(with_db(engine.db(), [&](Connection& conn) {
    return repos::insert_import(conn, format, path, std::nullopt, now);
  }));
  // The same `now` becomes started_at, which finish and fail pass to the repository.
  return RecordedImport(engine, record.id, now);
}

std::expected<void, ApiError> RecordedImport::finish(
    std::expected<nlohmann::json, ApiError> summary) const {
  // A failed summary marks the row failed and hands back that failure, or the marking's own error.
  if (!summary) return std::unexpected(fail(std::move(summary).error()));
  auto closed = with_db(engine_->db(), [&](Connection& conn) {
    return repos::finish_import(conn, id_, *summary, started_at_);
  });
  // A close that fails is itself recorded as the failure.
  if (!closed) return std::unexpected(fail(std::move(closed).error()));
  return {};
}

ApiError RecordedImport::fail(ApiError failure) const {
  auto marked = with_db(engine_->db(), [&](Connection& conn) {
    return repos::fail_import(conn, id_, failure.message, started_at_);
  });
  // When marking fails, its error replaces the original failure.
  if (!marked) return std::move(marked).error();
  return failure;
}

std::expected<void, ApiError> add_imported_keywords(const Engine& engine,
                                                    const repos::Project& project,
                                                    std::span<const PhrasePair> pairs) {
  // The room check runs here too, so a direct caller is refused as well; its country list drives
  // the filtering below.
  const std::vector<std::string> countries =
      TRY(check_imported_keyword_room(engine, project, pairs));
  const quor_core::TimePoint now = engine.clock().now();
  std::size_t added = 0;
  // Each batch is its own hold and transaction. A later batch that fails leaves earlier committed
  // batches in place.
  for (std::size_t at = 0; at < pairs.size(); at += kImportBatch) {
    const auto batch = pairs.subspan(at, std::min(kImportBatch, pairs.size() - at));
    added +=
        TRY(with_db(engine.db(), [&](Connection& conn) -> std::expected<std::size_t, StorageError> {
          // Nothing in the batch is committed until every pair in it is written.
          auto transaction = TRY(storage::Transaction::begin(conn));
          std::size_t created = 0;
          for (const PhrasePair& pair : batch) {
            if (std::ranges::find(countries, pair.country) == countries.end()) continue;
            const std::string label = quor_core::normalize_phrase(pair.phrase);
            // Keywords are matched by normalized label; only ones inserted here count as created.
            auto keyword = TRY(repos::find_keyword_by_label(conn, project.id, label));
            if (!keyword) {
              keyword =
                  TRY(repos::insert_keyword(conn, project.id, label, repos::KeywordSource::Import,
                                            quor_core::KeywordSection::Idea, now));
              ++created;
            }
            // A term the keyword already has in that country is left as it is.
            if (!TRY(repos::get_keyword_term(conn, keyword->id, pair.country))) {
              TRY(repos::upsert_term(conn, keyword->id, pair.country, label,
                                     repos::TermSource::Import, now));
            }
          }
          TRY(transaction.commit());
          return created;
        }));
  }
  // The logged number is keywords created, not pairs handled.
  quor_core::log::info(kTransferLog, "import created keywords",
                       {{"added", std::to_string(added)}, {"project", std::to_string(project.id)}});
  // The project is announced once, after every batch.
  emit_project_changed(engine, project.id);
  return {};
}

std::expected<std::size_t, ApiError> import_csv_file(const Engine& engine, std::string_view name,
                                                     std::string_view content,
                                                     quor_core::Store store,
                                                     std::optional<std::int64_t> project_id) {
  std::optional<repos::Project> project;
  // Without a project, the given store and "us" apply.
  std::optional<std::string> default_country = "us";
  if (project_id) {
    // The project is loaded before the row is recorded, so a missing project records nothing.
    project = TRY(load_project(engine, *project_id));
    store = project->store;
    default_country = project->main_country;
  }
  // From here on the row exists, and every outcome goes through finish.
  const RecordedImport import =
      TRY(RecordedImport::start(engine, quor_core::ImportFormat::Csv, name));

  std::size_t stored = 0;
  // TRY inside this lambda returns from the lambda, so each failure becomes the summary's error
  // and reaches finish.
  auto summary = [&]() -> std::expected<nlohmann::json, ApiError> {
    const auto parsed = TRY(read_keyword_csv(engine, content, store, default_country));
    const std::vector<PhrasePair> pairs = imported_phrase_pairs(parsed.scores);
    // Refused before any score is stored, when the keywords would not fit.
    if (project) TRY(check_imported_keyword_room(engine, *project, pairs));
    // The count is what store_imported_scores reports, and the function's result.
    stored = TRY(store_imported_scores(engine, parsed.scores));
    // The registry is reloaded after the scores are stored and before keywords are added.
    TRY(reload_popularity_registry(engine));
    if (project) TRY(add_imported_keywords(engine, *project, pairs));
    // Keys in byte order, as the summary is kept.
    return nlohmann::json{
        {"rows", parsed.scores.size()}, {"skipped", parsed.problems.size()}, {"stored", stored}};
  }();
  // The stored count is returned only when the row closes; a finish error replaces it.
  TRY(import.finish(std::move(summary)));
  return stored;
}

}  // namespace engine::workflows
