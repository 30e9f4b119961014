#pragma once

// An engine whose home folder is a folder of the test, with what the
// import tests read back: projects with their markets, the terms of a
// project and the imported scores.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/keywords.h"
#include "storage/repos/popularity.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::testing {

class ImportTest : public EngineTest {
 protected:
  ImportTest() {
    EngineConfig config;
    config.home_dir = home();
    open_engine(config);
  }

  std::filesystem::path home() const { return dir_.path() / "home"; }

  std::int64_t add_project(quor_core::Store store, const std::string& app_id,
                           const std::vector<std::string>& markets) {
    namespace repos = storage::repos;
    auto lock = engine_->db().lock().value();
    const auto project =
        repos::insert_project(*lock,
                              repos::NewProject(store, repos::ProjectKind::Mine, "App", markets[0])
                                  .with_store_app_id(app_id),
                              clock_->now())
            .value();
    EXPECT_TRUE(repos::replace_project_markets(*lock, project.id, markets));
    return project.id;
  }

  // "label country:phrase", with "(import)" for an imported term, for each
  // term of the project's keywords.
  std::vector<std::string> terms(std::int64_t project) {
    namespace repos = storage::repos;
    auto lock = engine_->db().lock().value();
    const auto listed_terms = repos::list_project_terms(*lock, project).value();
    std::vector<std::string> listed;
    for (const auto& term : listed_terms) {
      const auto keyword = repos::get_keyword(*lock, term.keyword_id).value();
      listed.push_back(keyword.label + " " + term.country + ":" + term.phrase +
                       (term.source == repos::TermSource::Import ? "(import)" : ""));
    }
    return listed;
  }

  // "store country phrase score" of every imported score.
  std::vector<std::string> scores() {
    auto lock = engine_->db().lock().value();
    const auto stored =
        storage::repos::popularity_by_source(*lock, quor_core::PopularitySource::Imported).value();
    std::vector<std::string> listed;
    for (const auto& score : stored) {
      listed.push_back(
          std::string(score.market.store == quor_core::Store::Apple ? "apple " : "google ") +
          score.market.country + " " + score.phrase + " " + std::to_string(score.score));
    }
    return listed;
  }
};

}  // namespace engine::testing
