/*
 * Reads the local SQLite database of another App Store keyword tool and imports what it holds. The
 * database and its present companion files are copied into a private temporary folder. Only the
 * copy is read, and the folder is deleted when the read returns. Keyword rows are kept only with
 * an App Store country, a usable phrase and a popularity clamped to 1..100. import_astro_database
 * stores those popularities as imported scores, reloads the registry and adds keywords to the
 * named project or to each App Store project, all inside a RecordedImport whose summary or error
 * is handed to finish.
 */
#include "engine/workflows/astro_import.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/base/db_call.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/keyword_import.h"
#include "engine/workflows/popularity_sources.h"
#include "platform/os_error.h"
#include "quor-core/markets.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/name_text.h"
#include "quor-core/text/utf8.h"
#include "storage/astro_rows.h"
#include "storage/repos/projects.h"

namespace engine::workflows {
namespace {

namespace fs = std::filesystem;
namespace repos = storage::repos;
using storage::StorageError;

// Astro's sandboxed container on a Mac.
constexpr std::string_view kAstroDatabase =
    "Library/Containers/brelvokinus.it.VUV/Data/Library/Application Support/Astro/Model.sqlite";
// The SQLite write-ahead log and shared-memory files sit beside the database. They are copied
// beside the copy under the same suffix, so the copy also sees writes not yet checkpointed into
// the main file.
constexpr std::array<std::string_view, 2> kCompanions = {"-wal", "-shm"};

// Uses the database error's own message when the error is a Database one, else the general
// message. Either way the result is invalid input, because the file exists but cannot be read.
ApiError unreadable_astro(const StorageError& error) {
  const auto* database = error.as<StorageError::Database>();
  return ApiError::invalid_input(fmt::format("this is not an Astro database Vantorium can read: {}",
                                             database ? database->message : error.message()));
}

ApiError copy_failed(const std::error_code& error) {
  return ApiError(ErrorCode::Internal, platform::OsError{error.value()}.message());
}

// Any failure to query the path counts as not a plain file because the error code is dropped.
// Directories are also false.
bool is_plain_file(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// A folder of its own for one read, removed with everything in it when
// the read ends.
class PrivateFolder {
 public:
  // Creates the root if missing, then a unique subfolder from root/astro-XXXXXX. mkdtemp rewrites
  // the six X characters in place in the string's buffer, so afterwards pattern holds the real
  // path, for example .../tmp/astro-a1B2c3, and the folder is accessible only to its owner.
  static std::expected<PrivateFolder, ApiError> make(const fs::path& root) {
    std::error_code error;
    fs::create_directories(root, error);
    if (error) return std::unexpected(copy_failed(error));
    std::string pattern = (root / "astro-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      return std::unexpected(ApiError(ErrorCode::Internal, platform::OsError::last().message()));
    }
    return PrivateFolder(fs::path(pattern));
  }

  // Moving empties the source's path, so only the new owner's destructor deletes the folder.
  // Assignment is deleted, so an owned folder can never be overwritten without being removed.
  PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  // An empty path means the object was moved from. Removal errors are ignored because a destructor
  // cannot report them.
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  const fs::path& path() const { return path_; }

 private:
  explicit PrivateFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

std::expected<AstroData, StorageError> read_copy(const fs::path& copy) {
  const storage::AstroRows rows = TRY(storage::read_astro_rows(copy));
  AstroData data;
  for (const storage::AstroAppRow& app : rows.apps) data.apps.push_back({app.app_id, app.name});
  // The usable rows: an App Store country and a text that can be a label
  // (one line, not too long); popularity 1..100.
  for (const storage::AstroKeywordRow& row : rows.keywords) {
    // Rows without a store or text are skipped. The country is trimmed and lower-cased before the
    // market lookup, so " US " matches us.
    if (!row.store || !row.text) continue;
    std::string country = quor_core::ascii_lower(quor_core::trim_ascii_space(*row.store));
    if (!quor_core::find_market(quor_core::Store::Apple, country)) continue;
    const std::string_view text = quor_core::utf8::trim_white_space(*row.text);
    // The stored text is the trimmed view. It must be non-empty and pass phrase_fault without a
    // fault.
    if (text.empty() || quor_core::phrase_fault(text) != quor_core::NameFault::None) continue;
    std::optional<std::uint8_t> popularity;
    // Worked: no popularity, or one of 0 or below, stays empty; 42 stays 42; 250 is capped to 100,
    // so the uint8 cast never wraps.
    if (row.popularity && *row.popularity >= 1) {
      popularity = static_cast<std::uint8_t>(std::min<std::int64_t>(*row.popularity, 100));
    }
    data.keywords.push_back({.country = std::move(country),
                             .text = std::string(text),
                             .app_id = row.app_id,
                             .popularity = popularity});
  }
  return data;
}

// A project's pairs are the keywords whose app id equals the project's store app id. Both ids must
// be set, so a keyword without an app id never matches.
std::vector<PhrasePair> pairs_of(const AstroData& data, const repos::Project& project, bool named) {
  std::vector<PhrasePair> pairs;
  for (const AstroKeyword& keyword : data.keywords) {
    if (keyword.app_id && keyword.app_id == project.store_app_id) {
      pairs.push_back({keyword.country, keyword.text});
    }
  }
  // A project named by the caller whose app owns none of the keywords gets every keyword. A
  // project reached by listing gets nothing in that case.
  if (pairs.empty() && named) {
    for (const AstroKeyword& keyword : data.keywords)
      pairs.push_back({keyword.country, keyword.text});
  }
  return pairs;
}

}  // namespace

std::expected<fs::path, ApiError> astro_database_path(const Engine& engine) {
  const auto& home = engine.config().home_dir;
  if (!home) return std::unexpected(ApiError(ErrorCode::Unsupported, "home directory unknown"));
  return *home / kAstroDatabase;
}

fs::path import_temp_root(const Engine& engine) {
  return engine.config().data_dir / "tmp";
}

std::expected<AstroData, ApiError> read_astro_database(const fs::path& database,
                                                       const fs::path& temp_root) {
  if (!is_plain_file(database)) {
    return std::unexpected(ApiError(
        ErrorCode::NotFound, fmt::format("{} {} not found", "Astro database", database.string())));
  }
  // The folder lives until this function returns, so each return below, success or failure,
  // removes it along with the copies.
  const PrivateFolder folder = TRY(PrivateFolder::make(temp_root));
  const fs::path copy = folder.path() / "astro.sqlite";
  std::error_code error;
  fs::copy_file(database, copy, error);
  if (error) return std::unexpected(copy_failed(error));
  // Absent companions are skipped. Each present one is copied to the copy's path plus the same
  // suffix.
  for (const std::string_view suffix : kCompanions) {
    fs::path companion = database;
    companion += suffix;
    if (!is_plain_file(companion)) continue;
    fs::path copied = copy;
    copied += suffix;
    fs::copy_file(companion, copied, error);
    if (error) return std::unexpected(copy_failed(error));
  }
  auto data = read_copy(copy);
  if (!data) return std::unexpected(unreadable_astro(data.error()));
  return *std::move(data);
}

std::expected<AstroData, ApiError> read_astro_import(const Engine& engine) {
  const fs::path database = TRY(astro_database_path(engine));
  return read_astro_database(database, import_temp_root(engine));
}

std::expected<std::size_t, ApiError> import_astro_database(const Engine& engine,
                                                           std::optional<std::int64_t> project_id) {
  // The import record starts before any read, so a missing or unreadable database is still
  // recorded through finish.
  const RecordedImport import =
      TRY(RecordedImport::start(engine, quor_core::ImportFormat::Astro, "Astro"));
  std::size_t stored = 0;
  // The lambda runs at once, and its summary or first error goes to finish. stored is captured by
  // reference so the count is still available for the return.
  auto summary = [&]() -> std::expected<nlohmann::json, ApiError> {
    const AstroData data = TRY(read_astro_import(engine));

    std::vector<quor_core::PopularityScore> scores;
    for (const AstroKeyword& keyword : data.keywords) {
      // Keywords without popularity make no score but still count as phrases and can become
      // project keywords. Score and raw carry the same value, stamped with the import's start
      // time.
      if (!keyword.popularity) continue;
      scores.push_back({.market = {quor_core::Store::Apple, keyword.country},
                        .phrase = keyword.text,
                        .source = quor_core::PopularitySource::Imported,
                        .score = *keyword.popularity,
                        .raw = static_cast<double>(*keyword.popularity),
                        .fetched_at = import.started_at()});
    }
    stored = TRY(store_imported_scores(engine, std::move(scores)));
    TRY(reload_popularity_registry(engine));

    std::vector<repos::Project> targets;
    // A named project is used whatever its store. Without one, only App Store projects from the
    // full list are targets.
    if (project_id) {
      targets.push_back(TRY(load_project(engine, *project_id)));
    } else {
      auto projects = TRY(with_db(
          engine.db(), [](storage::Connection& conn) { return repos::list_projects(conn); }));
      for (repos::Project& project : projects) {
        if (project.store == quor_core::Store::Apple) targets.push_back(std::move(project));
      }
    }
    std::size_t handed = 0;
    for (const repos::Project& project : targets) {
      const auto pairs = pairs_of(data, project, project_id.has_value());
      // Projects with no pairs are skipped and not counted in "projects".
      if (pairs.empty()) continue;
      TRY(add_imported_keywords(engine, project, pairs));
      ++handed;
    }
    // Keys in byte order, as the summary is kept.
    return nlohmann::json{{"apps", data.apps.size()},
                          {"phrases", data.keywords.size()},
                          {"projects", handed},
                          {"stored", stored}};
  }();
  TRY(import.finish(std::move(summary)));
  return stored;
}

}  // namespace engine::workflows
