// Keyword suggestions by AI: what the agent is asked, which of its phrases
// become keywords, and what the suggest and set-up jobs do around them.
#include "engine/workflows/suggest_keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ai/ai_runner.h"
#include "engine/settings/settings_storage.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/scripted_ai_provider.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/listings.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using quor_core::KeywordSection;
using repos::KeywordSource;

// A keyword as the tests compare it.
struct StoredKeyword {
  std::string label;
  KeywordSection section;
  KeywordSource source;
  // Defaulted equality compares label, section and source, so whole vectors can be compared with
  // EXPECT_EQ.
  friend bool operator==(const StoredKeyword&, const StoredKeyword&) = default;
};

// Builds the JSON answer the agent is scripted to give. It has two arrays, from_listing and ideas,
// of {phrase, reason} objects, with every reason set to r.
std::string suggestion_answer(const std::vector<std::string>& from_listing,
                              const std::vector<std::string>& ideas) {
  const auto items = [](const std::vector<std::string>& phrases) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& phrase : phrases) list.push_back({{"phrase", phrase}, {"reason", "r"}});
    return list;
  };
  return nlohmann::json{{"from_listing", items(from_listing)}, {"ideas", items(ideas)}}.dump();
}

class SuggestKeywordsTest : public testing::EngineTest {
 protected:
  // Installs the scripted providers before open_engine builds the engine and selects claude_code.
  // It then adds a project tracking photo editor, with us as its only market.
  SuggestKeywordsTest() {
    ai_providers_override_ = agents_.maker();
    open_engine();
    set_ai_provider("claude_code");
    std::tie(project_id_, std::ignore) = add_project_with_keyword("1", "photo editor");
    auto lock = engine_->db().lock();
    const std::vector<std::string> markets = {"us"};
    EXPECT_TRUE(repos::replace_project_markets(**lock, project_id_, markets));
  }

  void set_ai_provider(const nlohmann::json& provider) {
    // Saves only aiProvider. A null value leaves set-up with no agent, as the seeding test shows.
    ASSERT_TRUE(settings::settings_save(engine_->db(), {{"aiProvider", provider}}, clock_->now()));
  }
  // Upserts a public en-US listing titled Snap Studio, with the given description or none.
  void store_listing(std::int64_t project, std::optional<std::string> description) {
    quor_core::Listing listing;
    listing.locale = "en-US";
    listing.title = "Snap Studio";
    listing.description = std::move(description);
    auto lock = engine_->db().lock();
    EXPECT_TRUE(repos::upsert_listing(**lock, project, listing, repos::ListingSource::Public,
                                      clock_->now()));
  }
  repos::Project project(std::int64_t id) {
    auto lock = engine_->db().lock();
    return *repos::get_project(**lock, id);
  }

  std::expected<void, ApiError> run_job(const jobs::JobTask& task) {
    const jobs::JobCtx ctx(engine_, {}, 0);
    return run_job_task(ctx, task, *engine_->asset_bundle());
  }

  std::vector<StoredKeyword> keywords(std::int64_t project) {
    auto lock = engine_->db().lock();
    std::vector<StoredKeyword> stored;
    const auto listed = repos::list_keywords(**lock, project);
    for (const auto& k : listed.value()) {
      stored.push_back({k.label, k.section, k.source});
    }
    return stored;
  }
  std::vector<std::string> us_phrases() {
    auto lock = engine_->db().lock();
    std::vector<std::string> phrases;
    const auto terms = repos::list_project_terms(**lock, project_id_);
    for (const auto& term : terms.value()) {
      // Each term reads as country then phrase, for example us collage maker.
      phrases.push_back(term.country + " " + term.phrase);
    }
    return phrases;
  }
  std::size_t queued_jobs() {
    auto lock = engine_->db().lock();
    return repos::list_active_jobs(**lock)->size();
  }

  // This is the scripted provider behind ClaudeCode, the provider set_ai_provider selected.
  testing::ScriptedAiProvider& agent() { return agents_[ai::AiProviderId::ClaudeCode]; }
  std::string last_prompt() { return agent().requests().back().prompt; }

  testing::ScriptedAiProviders agents_;
  std::int64_t project_id_ = 0;
};

TEST_F(SuggestKeywordsTest, TheIdeasAskedForAreTheCountHeldToFiveToForty) {
  struct Case {
    std::optional<std::uint32_t> count;
    int asked;
  };
  // A missing count asks for 15. Counts 0 and 3 are raised to 5, 40 stays, and 1000 is cut to 40.
  const Case cases[] = {{std::nullopt, 15}, {0, 5}, {3, 5}, {40, 40}, {1000, 40}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Each round scripts a different idea, so no round repeats a keyword tracked by an earlier
    // one.
    agent().script_texts({suggestion_answer({}, {"idea " + std::to_string(++round)})});
    ASSERT_TRUE(run_job(jobs::task::Suggest{project_id_, c.count, std::nullopt}));
    const ai::CompletionRequest sent = agent().requests().back();
    // The limit appears twice: as maxItems of the ideas array in the schema, and in the prompt
    // text.
    EXPECT_EQ((*sent.schema)["properties"]["ideas"]["maxItems"], c.asked);
    EXPECT_NE(sent.prompt.find("Suggest up to " + std::to_string(c.asked) + " phrases"),
              std::string::npos);
  }
}

TEST_F(SuggestKeywordsTest, TheJobKeepsNewIdeasOnlyLocalisesThemAndQueuesACheck) {
  store_listing(project_id_, "Edit photos.");
  // Collage  Maker, with capitals and a double space, is stored as collage maker. The from_listing
  // phrase Snap Studio adds no keyword here.
  agent().script_texts({suggestion_answer({"Snap Studio"}, {"Collage  Maker", "selfie retouch"})});

  ASSERT_TRUE(run_job(jobs::task::Suggest{project_id_, std::nullopt, std::nullopt}));
  EXPECT_EQ(
      keywords(project_id_),
      (std::vector<StoredKeyword>{{"photo editor", KeywordSection::Listing, KeywordSource::Manual},
                                  {"collage maker", KeywordSection::Idea, KeywordSource::Ai},
                                  {"selfie retouch", KeywordSection::Idea, KeywordSource::Ai}}));
  // Only the new keywords get their phrases.
  EXPECT_EQ(us_phrases(), (std::vector<std::string>{"us collage maker", "us selfie retouch"}));
  // One check is queued for the new keywords.
  EXPECT_EQ(queued_jobs(), 1u);

  const std::string prompt = last_prompt();
  // The title is shown with its length against a limit of 30; Snap Studio is 11 characters.
  EXPECT_NE(prompt.find("App name (11/30 chars): Snap Studio"), std::string::npos);
  EXPECT_NE(prompt.find("<data name=\"tracked_keywords\">\n- photo editor\n</data>"),
            std::string::npos);
}

TEST_F(SuggestKeywordsTest, AnIdeaAlreadyTrackedInOtherCaseOrSpacingIsSentBackOnce) {
  // The first answer repeats photo editor in another case and spacing. The second answer, after
  // the agent is told of the repeat, gives a new idea.
  agent().script_texts(
      {suggestion_answer({}, {"Photo  Editor"}), suggestion_answer({}, {"collage maker"})});

  ASSERT_TRUE(run_job(jobs::task::Suggest{project_id_, std::nullopt, std::nullopt}));
  const auto sent = agent().requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[1].prompt.find("ideas: \"Photo  Editor\" is already tracked"), std::string::npos);
  EXPECT_EQ(keywords(project_id_).back(),
            (StoredKeyword{"collage maker", KeywordSection::Idea, KeywordSource::Ai}));
}

TEST_F(SuggestKeywordsTest, IdeasTrackedMeanwhileAddNothingAndQueueNoCheck) {
  // The user adds the same keyword by hand while the agent is thinking.
  agent().while_asked = [this] {
    auto lock = engine_->db().lock();
    EXPECT_TRUE(repos::insert_keyword(**lock, project_id_, "collage maker", KeywordSource::Manual,
                                      KeywordSection::Idea, clock_->now()));
  };
  agent().script_texts({suggestion_answer({}, {"collage maker"})});

  ASSERT_TRUE(run_job(jobs::task::Suggest{project_id_, std::nullopt, std::nullopt}));
  // The manual keyword stays the only copy. No AI duplicate, no phrases and no check follow.
  EXPECT_EQ(keywords(project_id_).size(), 2u);
  EXPECT_EQ(keywords(project_id_).back().source, KeywordSource::Manual);
  EXPECT_TRUE(us_phrases().empty());
  EXPECT_EQ(queued_jobs(), 0u);
}

TEST_F(SuggestKeywordsTest, AnAiFailureEndsTheJobWithNothingWritten) {
  struct Case {
    ai::AiErrorKind kind;
    ErrorCode code;
  };
  // A Failed agent error maps to AiError, and Cancelled maps to Cancelled.
  const Case cases[] = {{ai::AiErrorKind::Failed, ErrorCode::AiError},
                        {ai::AiErrorKind::Cancelled, ErrorCode::Cancelled}};
  for (const Case& c : cases) {
    agent().script({std::unexpected(ai::AiError("agent gave up", std::nullopt, c.kind))});
    const auto run = run_job(jobs::task::Suggest{project_id_, std::nullopt, std::nullopt});
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().code, c.code);
  }
  // An answer that still repeats a tracked keyword after its repair.
  const std::string tracked = suggestion_answer({}, {"photo editor"});
  // The same answer scripted twice means the repair attempt repeats the tracked keyword again,
  // which fails the job.
  agent().script_texts({tracked, tracked});
  const auto run = run_job(jobs::task::Suggest{project_id_, std::nullopt, std::nullopt});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().code, ErrorCode::AiError);

  EXPECT_EQ(keywords(project_id_).size(), 1u);
  EXPECT_TRUE(us_phrases().empty());
  EXPECT_EQ(queued_jobs(), 0u);
}

// A suggestion whose phrases could not be localised adds nothing: no
// keywords without markets left to mend one by one.
TEST_F(SuggestKeywordsTest, ALocalisationFailureTakesTheSuggestedKeywordsBack) {
  {
    auto lock = engine_->db().lock();
    const std::vector<std::string> markets = {"us", "de"};
    // Adding de requires a translation. It is the second scripted reply, a rate-limit error.
    ASSERT_TRUE(repos::replace_project_markets(**lock, project_id_, markets));
  }
  agent().script(
      {ai::Completion{.text = suggestion_answer({}, {"collage maker", "selfie retouch"})},
       std::unexpected(ai::AiError("rate limited", std::nullopt, ai::AiErrorKind::RateLimited))});
  const auto run = run_job(jobs::task::Suggest{project_id_, std::nullopt, std::nullopt});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().code, ErrorCode::AiError);
  EXPECT_EQ(agent().requests().size(), 2u);  // the translation was asked for
  // Only photo editor is left: both suggested ideas were taken back.
  EXPECT_EQ(keywords(project_id_).size(), 1u);
  EXPECT_TRUE(us_phrases().empty());
  EXPECT_EQ(queued_jobs(), 0u);
}

TEST_F(SuggestKeywordsTest, TheHintLeadsTheDescriptionWhichIsCutToFourThousandCharacters) {
  // The text is 3999 ASCII characters, then é (two bytes in UTF-8), then 1000 b. The expected
  // block is the first 4000 characters, é whole though it ends at byte 4001, with every b gone.
  const std::string long_text = std::string(3999, 'a') + "é" + std::string(1000, 'b');
  struct Case {
    std::optional<std::string> hint;
    std::optional<std::string> description;
    std::optional<std::string> block;  // the description data block sent, if any
  };
  const Case cases[] = {
      {"kids", std::nullopt, "Focus on: kids"},
      {"kids", "Draw and paint.", "Focus on: kids\n\nDraw and paint."},
      {std::nullopt, long_text, std::string(3999, 'a') + "é"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint.value_or("no hint"));
    store_listing(project_id_, c.description);
    agent().script_texts({suggestion_answer({}, {"idea " + std::to_string(++round)})});
    // Calls suggest_keywords directly with a freshly built runner, skipping the job and its
    // queueing.
    const ai::AiRunner runner = *build_ai_runner(*engine_, *engine_->asset_bundle(), std::nullopt);
    ASSERT_TRUE(suggest_keywords(*engine_, runner, {}, project(project_id_),
                                 {.count = 15, .hint = c.hint, .include_listing = false}));
    const std::string prompt = last_prompt();
    // A hint alone is the block, and a hint with a description are joined by a blank line. With
    // neither, no description block is sent.
    if (c.block) {
      EXPECT_NE(prompt.find("Description of the listing:\n<data name=\"description\">\n" +
                            *c.block + "\n</data>"),
                std::string::npos)
          << prompt;
    } else {
      EXPECT_EQ(prompt.find("<data name=\"description\">"), std::string::npos);
    }
  }
}

TEST_F(SuggestKeywordsTest, SetUpSeedsANewProjectFromTheAiWhenSetUpElseFromItsListingTitle) {
  struct Case {
    nlohmann::json provider;
    std::vector<StoredKeyword> seeded;
  };
  // With claude_code, both the listing phrase and the idea are stored as AI keywords. With a null
  // provider, only the lower-cased listing title is seeded, as a manual keyword.
  const Case cases[] = {
      {"claude_code",
       {{"snap studio", KeywordSection::Listing, KeywordSource::Ai},
        {"photo collage", KeywordSection::Idea, KeywordSource::Ai}}},
      {nullptr, {{"snap studio", KeywordSection::Listing, KeywordSource::Manual}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.provider.dump());
    set_ai_provider(c.provider);
    std::int64_t idea = 0;
    {
      auto lock = engine_->db().lock();
      // A new Brainstorm project with the single market us and no keywords yet.
      idea = repos::insert_project(**lock,
                                   repos::NewProject(quor_core::Store::Apple,
                                                     repos::ProjectKind::Brainstorm, "Idea", "us"),
                                   clock_->now())
                 ->id;
    }
    store_listing(idea, std::nullopt);
    agent().script_texts({suggestion_answer({"Snap Studio"}, {"photo collage"})});

    ASSERT_TRUE(run_job(jobs::task::SetupProject{idea, true}));
    EXPECT_EQ(keywords(idea), c.seeded);
  }
  // Only the claude_code case reached the agent; with no provider, set-up never asks it.
  EXPECT_EQ(agent().requests().size(), 1u);
}

}  // namespace
}  // namespace engine::workflows
