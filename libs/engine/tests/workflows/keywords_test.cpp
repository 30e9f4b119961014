/*
 * Drives the keyword commands through the engine fixture and checks the stored rows and the events
 * they publish. Each test dispatches an API command or calls a keyword workflow, then reads the
 * database back through the fixture helpers, and each helper takes the database lock for its own
 * read. The cases pin how labels, phrases and markets are normalised, the order of validation (id
 * syntax, then existence, then content), one event per success and none per failure, and the
 * all-or-nothing insert of a keyword batch.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/workflows/keywords.h"
#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/keywords.h"
#include "storage/repos/terms.h"

namespace engine {
namespace {

namespace repos = storage::repos;
using quor_core::KeywordSection;
using testing::EngineTest;

class KeywordCommandsTest : public EngineTest {
 protected:
  // The lookup's outer result is unwrapped here; the optional it holds is empty once no phrase is
  // stored for that market.
  std::optional<repos::Term> term(std::int64_t keyword, const std::string& country) {
    auto lock = engine_->db().lock();
    return *repos::get_keyword_term(**lock, keyword, country);
  }
  std::string label(std::int64_t keyword) {
    auto lock = engine_->db().lock();
    return repos::get_keyword(**lock, keyword)->label;
  }
  std::vector<repos::Keyword> keywords(std::int64_t project) {
    auto lock = engine_->db().lock();
    return *repos::list_keywords(**lock, project);
  }
};

TEST_F(KeywordCommandsTest, UpdateNormalisesTheLabelAndChecksTheKeywordFirst) {
  auto [project, keyword] = add_project_with_keyword("1", "old");
  add_project_with_keyword("2", "taken");
  ASSERT_TRUE(
      dispatch(api::KeywordUpdate{.id = std::to_string(keyword), .label = "  Rain    SOUNDS "}));
  // Trimmed, runs of spaces collapsed to one and lowercased: "  Rain    SOUNDS " becomes "rain
  // sounds".
  EXPECT_EQ(label(keyword), "rain sounds");
  ASSERT_EQ(drain_events().size(), 1u);

  EXPECT_EQ(dispatch(api::KeywordUpdate{.id = std::to_string(keyword), .label = "  "}).error(),
            ApiError::invalid_input("keyword label is empty"));
  // Keyword 99 does not exist and its label is also empty, yet the error is NotFound: the keyword
  // is looked up before the label is checked.
  EXPECT_EQ(dispatch(api::KeywordUpdate{.id = "99", .label = ""}).error(),
            ApiError(ErrorCode::NotFound, "keyword 99 not found"));
  EXPECT_EQ(dispatch(api::KeywordUpdate{.id = "k", .label = "a"}).error(),
            ApiError::invalid_input("invalid keyword id \"k\""));
  EXPECT_EQ(label(keyword), "rain sounds");
  // None of the three failed updates changed the label or published an event.
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(KeywordCommandsTest, TermSetStoresManualPhrasesAndClearsThemWithABlankPhrase) {
  auto [project, keyword] = add_project_with_keyword("1", "sleep");
  auto set = [&](std::string market, std::string phrase) {
    return dispatch(api::TermSet{.keyword_id = std::to_string(keyword),
                                 .market = std::move(market),
                                 .phrase = std::move(phrase)});
  };
  // The market is trimmed and lowercased too, so " DE " is stored under "de".
  ASSERT_TRUE(set(" DE ", "  Schlaf   Musik "));
  auto stored = term(keyword, "de");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->phrase, "schlaf musik");
  EXPECT_EQ(stored->source, repos::TermSource::Manual);
  // A phrase that normalises to empty deletes the stored term instead of saving a blank one.
  ASSERT_TRUE(set("de", " "));
  EXPECT_FALSE(term(keyword, "de"));
  ASSERT_TRUE(set("de", ""));  // nothing left to remove: still fine
  auto events = drain_events();
  // One event per successful set, including the delete that found nothing; the payload names the
  // project by its id as a string.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(payload_to_json(events[0]),
            (nlohmann::json{{"projectIds", {std::to_string(project)}}}));

  // The error quotes the market after normalisation, "zz" rather than " ZZ ".
  EXPECT_EQ(set(" ZZ ", "x").error(), ApiError::invalid_input("unknown market \"zz\""));
  EXPECT_EQ(set("cn", "x").has_value(), true);  // an App Store market the project need not track
  EXPECT_EQ(dispatch(api::TermSet{.keyword_id = "404", .market = "us", .phrase = "x"}).error(),
            ApiError(ErrorCode::NotFound, "keyword 404 not found"));
}

TEST_F(KeywordCommandsTest, InsertKeywordsSkipsBlanksAndRepeatsAndIsAllOrNothing) {
  auto [project, keyword] = add_project_with_keyword("1", "sleep sounds");
  using workflows::NewKeyword;
  auto ids = workflows::insert_keywords(
      *engine_, project,
      {NewKeyword{"Photo  Editor"}, NewKeyword{"photo editor"}, NewKeyword{"   "},
       NewKeyword{"Sleep\tSounds"},
       NewKeyword{"rain", KeywordSection::Idea, repos::KeywordSource::Ai}});
  ASSERT_TRUE(ids) << ids.error().message;
  // Five inputs, two inserted: "Photo  Editor" and "photo editor" normalise alike, the blank one
  // is skipped and "Sleep\tSounds" matches the existing "sleep sounds".
  ASSERT_EQ(ids->size(), 2u);
  auto stored = keywords(project);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].label, "photo editor");
  // Index 2 is "rain", which kept the Idea section it was given.
  EXPECT_EQ(stored[2].section, KeywordSection::Idea);

  // The third record is too long for the table: nothing of the batch stays.
  auto failed = workflows::insert_keywords(
      *engine_, project, {NewKeyword{"a"}, NewKeyword{"b"}, NewKeyword{std::string(201, 'c')}});
  ASSERT_FALSE(failed);
  // The failed batch of three left the count where it was.
  EXPECT_EQ(keywords(project).size(), 3u);
}

TEST_F(KeywordCommandsTest, AManualKeywordIsNormalisedAndAnExistingOneIsAConflict) {
  auto [project, keyword] = add_project_with_keyword("1", "sleep sounds");
  auto add = [&](const std::string& project_id, const std::string& label) {
    return workflows::add_keyword(*engine_, project_id, label, /*localize=*/true,
                                  KeywordSection::Idea);
  };
  auto added = add(std::to_string(project), " Rain   SOUNDS ");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->project_id, project);
  EXPECT_EQ(label(added->keyword_id), "rain sounds");

  struct Case {
    std::string project_id;
    std::string label;
    ApiError error;
  };
  const std::vector<Case> cases = {
      {std::to_string(project), "Sleep  Sounds",
       ApiError(ErrorCode::Conflict, "\"sleep sounds\" is already tracked")},
      {std::to_string(project), " \n ", ApiError::invalid_input("keyword label is empty")},
      {"77", "x", ApiError(ErrorCode::NotFound, "project 77 not found")},
      {"-1", "x", ApiError::invalid_input("invalid project id \"-1\"")},
  };
  for (const auto& c : cases) {
    auto result = add(c.project_id, c.label);
    // The cases in order: a conflict found after normalisation, a blank label, an unknown project,
    // and a negative id rejected as bad syntax before any lookup.
    EXPECT_EQ(result.error(), c.error) << c.label;
  }
  auto too_long = add(std::to_string(project), std::string(201, 'x'));
  EXPECT_EQ(too_long.error().code, ErrorCode::InvalidInput);
  // Only the original keyword and "rain sounds" exist; the 201-character label was refused without
  // storing anything.
  EXPECT_EQ(keywords(project).size(), 2u);
}

}  // namespace
}  // namespace engine
