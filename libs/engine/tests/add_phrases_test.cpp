#include "engine/workflows/add_phrases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using testing::EngineTest;

class AddPhrasesTest : public EngineTest {
 protected:
  AddPhrasesTest() {
    std::tie(project_id_, keyword_) = add_project_with_keyword("1", "sleep sounds");
    auto lock = engine_->db().lock();
    std::vector<std::string> markets = {"us", "de"};
    EXPECT_TRUE(repos::replace_project_markets(**lock, project_id_, markets));
    project_ = *repos::get_project(**lock, project_id_);
    drain_events();
  }
  std::vector<repos::Term> terms() {
    auto lock = engine_->db().lock();
    return *repos::list_project_terms(**lock, project_id_);
  }

  std::int64_t project_id_ = 0;
  std::int64_t keyword_ = 0;
  repos::Project project_{};
};

TEST_F(AddPhrasesTest, WithoutAnAiProviderEveryMarketGetsTheLabelAndManualPhrasesStay) {
  {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(repos::upsert_term(**lock, keyword_, "de", "schlafgeräusche",
                                   repos::TermSource::Manual, clock_->now()));
  }
  ASSERT_TRUE(add_phrases(*engine_, {}, project_, std::nullopt, std::nullopt));
  auto stored = terms();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].country, "de");
  EXPECT_EQ(stored[0].source, repos::TermSource::Manual);
  EXPECT_EQ(stored[1].country, "us");
  EXPECT_EQ(stored[1].phrase, "sleep sounds");
  EXPECT_EQ(stored[1].source, repos::TermSource::Verbatim);
  EXPECT_EQ(drain_events().size(), 1u);
}

TEST_F(AddPhrasesTest, NamedKeywordsAndCountriesNarrowTheWriteAndNothingLeftMeansNoEvent) {
  ASSERT_TRUE(
      add_phrases(*engine_, {}, project_, std::vector<std::int64_t>{keyword_ + 100}, std::nullopt));
  ASSERT_TRUE(add_phrases(*engine_, {}, project_, std::nullopt, std::vector<std::string>{"fr"}));
  EXPECT_TRUE(terms().empty());
  EXPECT_TRUE(drain_events().empty());

  ASSERT_TRUE(add_phrases(*engine_, {}, project_, std::vector<std::int64_t>{keyword_},
                          std::vector<std::string>{"de", "fr"}));
  auto stored = terms();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].country, "de");
  EXPECT_EQ(stored[0].phrase, "sleep sounds");
}

}  // namespace
}  // namespace engine::workflows
