#pragma once

// Keyword lists brought in from files: their popularity becomes imported
// scores and, for a named project, their phrases its keywords. Every import
// is recorded in the imports table; once its row exists it ends done or
// failed, never left pending.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "popularity/import/popularity_csv.h"
#include "quor-core/popularity_score.h"
#include "storage/repos/imports.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// One imported phrase and the country it was found for.
struct PhrasePair {
  std::string country;
  std::string phrase;
  friend bool operator==(const PhrasePair&, const PhrasePair&) = default;
};

// Stores the imported scores with their phrases written as the keywords an
// import makes are (white space collapsed, trimmed, lower case), so the
// keyword's own term finds its popularity. Gives how many were handed over.
std::expected<std::size_t, ApiError> store_imported_scores(
    const Engine& engine, std::vector<quor_core::PopularityScore> scores);

// The pairs of the scores, in their order.
std::vector<PhrasePair> imported_phrase_pairs(std::span<const quor_core::PopularityScore> scores);

// invalid_input when the text holds a private key: a key file is never
// read as a keyword list, so no part of it comes back in a preview, a
// keyword or an error.
std::expected<void, ApiError> refuse_key_text(std::string_view text);

// The CSV text read as an import reads it: refused unread when it holds a
// private key, rows without a country given `default_country`.
std::expected<popularity::ParsedPopularityCsv, ApiError> read_keyword_csv(
    const Engine& engine, std::string_view text, quor_core::Store store,
    const std::optional<std::string>& default_country);

// The CSV text read as a preview reads it: for the App Store, with "us" for
// rows without a country.
std::expected<popularity::ParsedPopularityCsv, ApiError> read_preview_csv(const Engine& engine,
                                                                          std::string_view text);

// Reads the CSV text (comma, semicolon or tab separated) and stores its
// popularity as imported scores, whatever their country; with a project,
// its phrases in the project's markets become keywords. The project
// decides the store and the default country of rows without one (its main
// country); without one, `store` and "us" do. `name` is what the imports
// row shows. Gives the number of scores stored. A missing project or an
// empty name fails before anything is recorded.
std::expected<std::size_t, ApiError> import_csv_file(const Engine& engine, std::string_view name,
                                                     std::string_view content,
                                                     quor_core::Store store,
                                                     std::optional<std::int64_t> project_id);

// Keywords a project may reach through an import.
inline constexpr std::size_t kMaxProjectKeywords = 10'000;

// The project's market countries, once the keywords that the pairs of
// those countries would add fit beside its own within
// kMaxProjectKeywords; else invalid_input, and nothing is written.
std::expected<std::vector<std::string>, ApiError> check_imported_keyword_room(
    const Engine& engine, const storage::repos::Project& project,
    std::span<const PhrasePair> pairs);

// Refused as check_imported_keyword_room says; else, for each pair of one
// of the project's market countries, the keyword of the normalised phrase
// (created with the source "import" in the ideas when missing) and its
// term in that country (only when it has none), written in transactions
// of a few hundred pairs so that other work reads and writes between them.
// Then logs how many keywords were created and announces the project.
std::expected<void, ApiError> add_imported_keywords(const Engine& engine,
                                                    const storage::repos::Project& project,
                                                    std::span<const PhrasePair> pairs);

// A recorded import while it runs. It ends once, through finish(): done
// with the summary the work gave, or failed with the work's failure.
class RecordedImport {
 public:
  // Records a pending import of `format` under `path`, begun now.
  static std::expected<RecordedImport, ApiError> start(const Engine& engine,
                                                       quor_core::ImportFormat format,
                                                       std::string_view path);

  std::int64_t id() const { return id_; }
  quor_core::TimePoint started_at() const { return started_at_; }

  // The summary closes the row done (with the time the import began); a
  // failure, or a close that fails, marks it failed with that failure's
  // text and is given back. When the marking itself fails, its error is
  // given instead.
  std::expected<void, ApiError> finish(std::expected<nlohmann::json, ApiError> summary) const;

 private:
  RecordedImport(const Engine& engine, std::int64_t id, quor_core::TimePoint started_at)
      : engine_(&engine), id_(id), started_at_(started_at) {}

  ApiError fail(ApiError failure) const;

  const Engine* engine_;
  std::int64_t id_;
  quor_core::TimePoint started_at_;
};

}  // namespace engine::workflows
