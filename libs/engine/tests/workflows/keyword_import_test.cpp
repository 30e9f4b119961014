// Keyword files and Astro's database brought in: as the page and an agent
// ask for them, through the import job, and from the popularity source.
#include "engine/workflows/keyword_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/dispatch/dispatch.h"
#include "engine/jobs/job_ctx.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/import_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "popularity/import/popularity_csv.h"
#include "storage/repos/imports.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/popularity.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"
#include "storage/transaction.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
namespace repos = storage::repos;
using quor_core::Store;

class KeywordImport : public ImportTest {
 protected:
  KeywordImport() { fs::create_directories(home() / "Downloads"); }

  fs::path write(const fs::path& path, const std::string& text) const {
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::vector<repos::ImportRecord> imports() {
    auto lock = engine_->db().lock().value();
    return repos::list_imports(*lock, 10).value();
  }

  std::size_t queued_jobs() {
    auto lock = engine_->db().lock().value();
    return repos::list_active_jobs(*lock).value().size();
  }

  // The import job's body, as the runner runs it.
  std::expected<void, ApiError> run_job(jobs::task::Import task) {
    const jobs::JobCtx ctx(engine_, {}, 0);
    return workflows::run_job_task(ctx, task, *engine_->asset_bundle());
  }

  std::expected<void, ApiError> dispatch_as_agent(api::Action action) {
    return dispatch_action(*engine_, std::move(action), /*from_agent=*/true, {});
  }
};

constexpr char kList[] =
    "keyword,country,popularity\n"
    "  Photo   Editor ,us,40\n"
    "photo editor,de,50\n"
    "sleep sounds,fr,30\n"
    "white noise,,20\n"
    "white noise,,25\n"
    "broken,us,n/a\n";

TEST_F(KeywordImport, ACsvFileBringsScoresAndKeywordsOfTheProjectsMarkets) {
  const std::int64_t project = add_project(Store::Apple, "1", {"us", "de"});
  {
    // An existing keyword in another letter case keeps its term.
    auto lock = engine_->db().lock().value();
    const auto keyword =
        repos::insert_keyword(*lock, project, "Photo Editor", repos::KeywordSource::Manual,
                              quor_core::KeywordSection::Listing, clock_->now())
            .value();
    ASSERT_TRUE(repos::upsert_term(*lock, keyword.id, "us", "photo editor pro",
                                   repos::TermSource::Manual, clock_->now()));
  }
  const fs::path file = write(home() / "Downloads" / "list.csv", kList);
  drain_events();
  ASSERT_TRUE(dispatch(api::ImportFile{.path = file.string(),
                                       .format = quor_core::ImportFormat::Csv,
                                       .project_id = std::to_string(project),
                                       .store = Store::Google}));
  ASSERT_EQ(queued_jobs(), 1u);

  ASSERT_TRUE(run_job({.path = file.string(),
                       .format = quor_core::ImportFormat::Csv,
                       .project_id = project,
                       .store = Store::Google}));
  // The project's store wins over the one given; rows without a country
  // are the project's main country's; every score is stored, its phrase
  // written as the keyword's.
  EXPECT_EQ(scores(),
            (std::vector<std::string>{"apple de photo editor 50", "apple fr sleep sounds 30",
                                      "apple us photo editor 40", "apple us white noise 25"}));
  EXPECT_EQ(terms(project), (std::vector<std::string>{"Photo Editor de:photo editor(import)",
                                                      "Photo Editor us:photo editor pro",
                                                      "white noise us:white noise(import)"}));
  const auto recorded = imports();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].path, "list.csv");
  EXPECT_EQ(recorded[0].state, repos::ImportState::Done);
  EXPECT_EQ(recorded[0].summary, R"({"rows":4,"skipped":1,"stored":4})");
  // The imported source serves the scores at once.
  const auto providers = engine_->popularity().snapshot();
  EXPECT_TRUE(std::ranges::any_of(providers, [](const auto& provider) {
    return provider->source() == quor_core::PopularitySource::Imported &&
           std::holds_alternative<popularity::ProviderStatus::Connected>(provider->status().state);
  }));
}

// A row whose keyword cannot be a label (too long, or with a character no
// label holds) is skipped and counted like any unusable row; the rest of
// the file is imported.
TEST_F(KeywordImport, RowsWhoseKeywordCannotBeALabelAreSkippedNotFatal) {
  const std::int64_t project = add_project(Store::Apple, "1", {"us"});
  const fs::path file = write(home() / "Downloads" / "odd.csv",
                              "keyword,popularity\nfine,10\n" + std::string(250, 'k') + ",20\n" +
                                  std::string("n\0l,30\nx\u202Ey,40\n", 16));
  ASSERT_TRUE(run_job({.path = file.string(),
                       .format = quor_core::ImportFormat::Csv,
                       .project_id = project,
                       .store = std::nullopt}));
  EXPECT_EQ(terms(project), std::vector<std::string>{"fine us:fine(import)"});
  const auto recorded = imports();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].state, repos::ImportState::Done);
  EXPECT_EQ(recorded[0].summary, R"({"rows":1,"skipped":3,"stored":1})");
}

TEST_F(KeywordImport, AnImportThatFailsAfterItsRowExistsIsMarkedFailed) {
  const std::int64_t project = add_project(Store::Apple, "1", {"us"});
  // The database refuses the keyword step after the scores are stored.
  {
    auto lock = engine_->db().lock().value();
    ASSERT_TRUE(storage::testing::test_sql(*lock).execute_batch(
        "CREATE TEMP TRIGGER refuse_terms BEFORE INSERT ON terms "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
  }
  const fs::path file =
      write(home() / "Downloads" / "long.csv", "keyword,popularity\nfine,10\nsleep,20\n");
  const auto run = run_job({.path = file.string(),
                            .format = quor_core::ImportFormat::Csv,
                            .project_id = project,
                            .store = std::nullopt});
  ASSERT_FALSE(run);
  const auto recorded = imports();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].state, repos::ImportState::Failed);
  EXPECT_EQ(recorded[0].error, run.error().message);
  EXPECT_TRUE(terms(project).empty()) << "the keyword step is undone whole";

  // A file the reader cannot use fails too, and stores nothing.
  write(file, "phrase,rank\nx,1\n");
  const auto unreadable = run_job({.path = file.string(),
                                   .format = quor_core::ImportFormat::Csv,
                                   .project_id = std::nullopt,
                                   .store = std::nullopt});
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(imports().front().state, repos::ImportState::Failed);
  EXPECT_EQ(imports().front().error, unreadable.error().message);
}

TEST_F(KeywordImport, TheJobRefusesFilesItCannotReadBeforeRecordingAnything) {
  const fs::path big = write(home() / "Downloads" / "big.csv", "keyword,score\n");
  fs::resize_file(big, 20'971'521);
  const fs::path bad = write(home() / "Downloads" / "bad.csv", "keyword,score\n\xff,1\n");
  const std::string missing = (home() / "nothing.csv").string();
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {big.string(), big.string() + " is too large (20971521 bytes, max 20971520)"},
      {bad.string(), "cannot read " + bad.string() + ": stream did not contain valid UTF-8"},
      {missing, "cannot read " + missing + ": No such file or directory (os error 2)"},
      {"  ", "cannot read   : No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    const auto run = run_job({.path = c.path,
                              .format = quor_core::ImportFormat::Csv,
                              .project_id = std::nullopt,
                              .store = std::nullopt});
    ASSERT_FALSE(run) << c.path;
    EXPECT_EQ(run.error().code, ErrorCode::InvalidInput);
    EXPECT_EQ(run.error().message, c.message);
  }
  EXPECT_TRUE(imports().empty());
}

TEST_F(KeywordImport, ImportsPastTheirBoundsAreRefusedBeforeAnythingIsStored) {
  const std::int64_t project = add_project(Store::Apple, "1", {"us"});
  // More rows than one import may hold: refused as the file is read.
  std::string rows = "keyword,country,popularity\n";
  for (std::size_t i = 0; i <= popularity::kMaxImportRows; ++i) {
    rows += "k" + std::to_string(i) + ",us,1\n";
  }
  const fs::path many = write(home() / "Downloads" / "many.csv", rows);
  const auto too_many = run_job({.path = many.string(),
                                 .format = quor_core::ImportFormat::Csv,
                                 .project_id = project,
                                 .store = std::nullopt});
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message,
            "invalid input: this file has more than 100000 rows; split it into files of at most "
            "100000 rows and import them one by one");
  EXPECT_TRUE(scores().empty());
  EXPECT_TRUE(terms(project).empty());
  EXPECT_EQ(imports().front().state, repos::ImportState::Failed);

  // A list that would take the project past its keywords: refused before a
  // score is stored. Phrases it has already, and other countries', count
  // for nothing.
  {
    auto lock = engine_->db().lock().value();
    auto transaction = storage::Transaction::begin(*lock).value();
    for (std::size_t i = 1; i < workflows::kMaxProjectKeywords; ++i) {
      ASSERT_TRUE(repos::insert_keyword(*lock, project, "Kept " + std::to_string(i),
                                        repos::KeywordSource::Manual,
                                        quor_core::KeywordSection::Idea, clock_->now()));
    }
    ASSERT_TRUE(transaction.commit());
  }
  const fs::path over = write(home() / "Downloads" / "over.csv",
                              "keyword,country,popularity\nkept 1,us,5\nnew one,us,5\n"
                              "elsewhere,de,5\nnew two,us,5\n");
  const auto refused = run_job({.path = over.string(),
                                .format = quor_core::ImportFormat::Csv,
                                .project_id = project,
                                .store = std::nullopt});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            ApiError::invalid_input(
                "this import would bring \"App\" to 10001 keywords, more than the 10000 a "
                "project can hold; import a shorter list or remove keywords first"));
  EXPECT_TRUE(scores().empty());

  // One keyword less fits.
  write(over, "keyword,country,popularity\nkept 1,us,5\nnew one,us,5\nelsewhere,de,5\n");
  ASSERT_TRUE(run_job({.path = over.string(),
                       .format = quor_core::ImportFormat::Csv,
                       .project_id = project,
                       .store = std::nullopt}));
  EXPECT_EQ(scores().size(), 3u);
  auto lock = engine_->db().lock().value();
  EXPECT_EQ(repos::list_keywords(*lock, project).value().size(), workflows::kMaxProjectKeywords);
}

// Many more pairs than one write takes: every keyword arrives, written in
// steps.
TEST_F(KeywordImport, ALongListArrivesWholeInSteps) {
  const std::int64_t project = add_project(Store::Apple, "1", {"us", "de"});
  std::string rows = "keyword,country,popularity\n";
  for (int i = 0; i < 1'300; ++i) {
    rows += "phrase " + std::to_string(i) + "," + (i % 2 == 0 ? "us" : "de") + ",7\n";
  }
  const fs::path list = write(home() / "Downloads" / "long.csv", rows);
  ASSERT_TRUE(run_job({.path = list.string(),
                       .format = quor_core::ImportFormat::Csv,
                       .project_id = project,
                       .store = std::nullopt}));
  EXPECT_EQ(scores().size(), 1'300u);
  EXPECT_EQ(terms(project).size(), 1'300u);
  EXPECT_EQ(imports().front().summary, R"({"rows":1300,"skipped":0,"stored":1300})");
}

TEST_F(KeywordImport, AgentsNameOnlyKeywordListsInTheirFoldersThePageAnyWholePath) {
  const fs::path key =
      write(home() / "Downloads" / "AuthKey.p8",
            "-----BEGIN PRIVATE KEY-----\nMIGTAgEAMBMG\n-----END PRIVATE KEY-----\n");
  const fs::path outside = write(home() / "list.csv", kList);
  for (const fs::path& path : {key, outside}) {
    for (const bool preview : {false, true}) {
      const auto refused = dispatch_as_agent(api::ImportFile{
          .path = path.string(), .format = quor_core::ImportFormat::Csv, .preview = preview});
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().code, ErrorCode::PathNotAllowed) << refused.error().message;
    }
  }
  EXPECT_EQ(queued_jobs(), 0u);

  // The page may name any file; a key file's preview says what it is and
  // nothing of its content.
  const auto key_preview = dispatch(api::ImportFile{
      .path = key.string(), .format = quor_core::ImportFormat::Csv, .preview = true});
  ASSERT_FALSE(key_preview);
  EXPECT_EQ(key_preview.error().message.find("MIGT"), std::string::npos);
  drain_events();
  ASSERT_TRUE(dispatch(api::ImportFile{
      .path = outside.string(), .format = quor_core::ImportFormat::Csv, .preview = true}));
  EXPECT_TRUE(drain_events().empty()) << "a preview announces nothing";
  EXPECT_EQ(queued_jobs(), 0u);
  // Any path, but a whole one: a relative one would be read from wherever
  // the engine runs.
  for (const std::string relative : {"relative.csv", "../list.csv", "", "  "}) {
    for (const bool preview : {false, true}) {
      const auto refused = dispatch(api::ImportFile{
          .path = relative, .format = quor_core::ImportFormat::Csv, .preview = preview});
      ASSERT_FALSE(refused) << relative;
      EXPECT_EQ(refused.error().code, ErrorCode::PathNotAllowed);
      EXPECT_EQ(refused.error().message, "pass an absolute file path");
    }
  }
  EXPECT_EQ(queued_jobs(), 0u);
  ASSERT_TRUE(dispatch(api::ImportFile{
      .path = outside.string(), .format = quor_core::ImportFormat::Csv, .project_id = "  "}));
  EXPECT_EQ(queued_jobs(), 1u);
  EXPECT_EQ(dispatch(api::ImportFile{.path = outside.string(),
                                     .format = quor_core::ImportFormat::Csv,
                                     .project_id = "abc"})
                .error()
                .message,
            "invalid project id \"abc\"");

  // Astro's own database is named by no path, from an agent too.
  ASSERT_TRUE(
      dispatch_as_agent(api::ImportFile{.path = "  ", .format = quor_core::ImportFormat::Astro}));
  EXPECT_EQ(queued_jobs(), 2u);
}

TEST_F(KeywordImport, ConnectingTheImportedSourceImportsTheFileAndKeepsNoSecret) {
  ASSERT_TRUE(dispatch(api::PopularityConnect{
      .source = quor_core::PopularitySource::Imported,
      .credentials = api::ImportedCredentials{.file_name = "scores.csv",
                                              .content = "keyword,country,score\nmaps,gb,12\n",
                                              .store = Store::Google}}));
  EXPECT_EQ(scores(), std::vector<std::string>{"google gb maps 12"});
  ASSERT_EQ(imports().size(), 1u);
  EXPECT_EQ(imports()[0].path, "scores.csv");
  auto lock = engine_->db().lock().value();
  EXPECT_FALSE(repos::get_popularity_account(*lock, quor_core::PopularitySource::Imported).value());
}

}  // namespace
}  // namespace engine::testing
