/*
 * Implements the BoardSeed helpers by writing rows straight through the storage repos. Each helper
 * takes the database lock for its own writes and releases it on return, stamping times from the
 * test clock. Failures are reported through EXPECT, so a test goes on but is marked failed. Ids
 * from add_project and add_keyword feed later calls, while pages, popularity and densities are
 * keyed by country and phrase or day, not by project.
 */
#include "libs/engine/tests/board_seed.h"

#include "storage/day.h"
#include "storage/repos/market_density.h"
#include "storage/repos/popularity.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"
#include "storage/repos/terms.h"

namespace engine::testing {

namespace repos = storage::repos;

std::int64_t BoardSeed::add_project(std::optional<std::string> app_id,
                                    std::vector<std::string> markets) {
  auto lock = engine_->db().lock();
  // An app id makes the project Mine, none makes it a brainstorm; store Apple, name Sleep App and
  // main market us are fixed.
  const auto kind = app_id ? repos::ProjectKind::Mine : repos::ProjectKind::Brainstorm;
  repos::NewProject p(quor_core::Store::Apple, kind, "Sleep App", "us");
  if (app_id) p = p.with_store_app_id(*app_id);
  auto project = repos::insert_project(**lock, p, clock_->now());
  EXPECT_TRUE(project) << project.error().message();
  EXPECT_TRUE(repos::replace_project_markets(**lock, project->id, markets));
  return project->id;
}

std::int64_t BoardSeed::add_keyword(std::int64_t project, const std::string& label,
                                    quor_core::KeywordSection section,
                                    std::vector<std::pair<std::string, std::string>> terms,
                                    bool hidden) {
  auto lock = engine_->db().lock();
  auto keyword = repos::insert_keyword(**lock, project, label, repos::KeywordSource::Ai, section,
                                       clock_->now());
  EXPECT_TRUE(keyword) << keyword.error().message();
  // Hiding is a separate write after the insert, stamped from the same clock.
  if (hidden) {
    EXPECT_TRUE(repos::set_keyword_hidden(**lock, keyword->id, true, clock_->now()));
  }
  // Each (country, phrase) pair becomes one verbatim term of the keyword.
  for (const auto& [country, phrase] : terms) {
    EXPECT_TRUE(repos::upsert_term(**lock, keyword->id, country, phrase,
                                   repos::TermSource::Verbatim, clock_->now()));
  }
  return keyword->id;
}

void BoardSeed::add_page(const Page& page) {
  repos::SerpSnapshot row;
  row.country = page.country;
  row.phrase = page.phrase;
  // value() throws on a day text that does not parse, so a bad test date stops the test before any
  // write.
  row.day = storage::parse_day_column(page.day).value();
  row.result_ids = page.result_ids;
  row.top = page.top;
  row.volume = page.volume;
  row.difficulty = page.difficulty;
  // checked_at is Unix milliseconds, turned into a time point here.
  row.checked_at = quor_core::from_unix_millis(page.checked_at);
  auto lock = engine_->db().lock();
  auto stored = repos::upsert_snapshot(**lock, row);
  EXPECT_TRUE(stored) << stored.error().message();
}

void BoardSeed::add_popularity(const std::string& country, const std::string& phrase,
                               quor_core::PopularitySource source, std::uint8_t score) {
  auto lock = engine_->db().lock();
  // The raw value is derived as score times ten, so a score of 7 stores 70.0, in the Apple market
  // of the given country.
  const repos::PopularityScore row{
      {quor_core::Store::Apple, country}, phrase, source, score, score * 10.0, clock_->now()};
  // A span of one element lets the single row go through the batch upsert.
  EXPECT_TRUE(repos::upsert_popularity_scores(**lock, std::span(&row, 1)));
}

void BoardSeed::add_density(const std::string& country, const std::string& day,
                            std::optional<double> density) {
  repos::MarketDensity row;
  row.country = country;
  row.day = storage::parse_day_column(day).value();
  row.density = density;
  auto lock = engine_->db().lock();
  auto stored = repos::upsert_market_density(**lock, row);
  EXPECT_TRUE(stored) << stored.error().message();
}

void BoardSeed::set_last_checked(std::int64_t project, std::int64_t unix_millis) {
  auto lock = engine_->db().lock();
  EXPECT_TRUE(
      repos::set_project_last_checked(**lock, project, quor_core::from_unix_millis(unix_millis)));
}

std::string BoardSeed::day(int offset) const {
  // Moves the clock's now by whole days before formatting, so day(-1) is the day before the
  // clock's today.
  return quor_core::day_text(clock_->now() + std::chrono::days(offset));
}

// Only id, name and rating count are set; the name is App and the id, for example App 42.
std::vector<quor_core::AppSummary> BoardSeed::cards(
    const std::vector<std::pair<std::string, std::uint64_t>>& apps) {
  std::vector<quor_core::AppSummary> summaries;
  for (const auto& [id, ratings] : apps) {
    quor_core::AppSummary app;
    app.id = id;
    app.name = "App " + id;
    app.rating_count = ratings;
    summaries.push_back(app);
  }
  return summaries;
}

}  // namespace engine::testing
