/*
 * Checks add_phrases, which fills the market phrases of a project's keywords. The us market gets
 * the keyword label as a Verbatim phrase. Other markets get the AI agent's phrase when a provider
 * is chosen and the label when none is. Manual phrases are kept. The fixture swaps in scripted AI
 * providers before opening the engine, seeds markets us and de with the keyword "sleep sounds",
 * and drains setup events. Tests choose Claude Code through a settings save, script its answers,
 * run add_phrases directly or as a Localize job, and compare the stored terms.
 */
#include "engine/workflows/add_phrases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ai/ai_runner.h"
#include "engine/jobs/job_ctx.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/scripted_ai_provider.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using testing::EngineTest;
using testing::ScriptedAiProvider;

class AddPhrasesTest : public EngineTest {
 protected:
  // ai_providers_override_ has to be set before open_engine() so the engine opens with the
  // scripted providers from agents_.
  AddPhrasesTest() {
    ai_providers_override_ = agents_.maker();
    open_engine();
    std::tie(project_id_, keyword_) = add_project_with_keyword("1", "sleep sounds");
    auto lock = engine_->db().lock();
    std::vector<std::string> markets = {"us", "de"};
    EXPECT_TRUE(repos::replace_project_markets(**lock, project_id_, markets));
    project_ = *repos::get_project(**lock, project_id_);
    // Drains the setup events so each test counts only the events its own calls emit.
    drain_events();
  }
  // Terms of all the project's keywords; the checks that index the result rely on de being listed
  // before us.
  std::vector<repos::Term> terms() {
    auto lock = engine_->db().lock();
    return *repos::list_project_terms(**lock, project_id_);
  }

  ScriptedAiProvider& claude() { return agents_[ai::AiProviderId::ClaudeCode]; }
  // Saves aiProvider = claude_code through the API, then drains events so the save is not counted
  // later.
  void choose_claude() {
    ASSERT_TRUE(
        dispatch(api::SettingsSave{api::JsonValue(nlohmann::json{{"aiProvider", "claude_code"}})}));
    drain_events();
  }
  // As a job runs it: with the runner of the AI set up, if any.
  std::expected<void, ApiError> add_phrases_now(
      const std::optional<std::vector<std::int64_t>>& keyword_ids,
      const std::optional<std::vector<std::string>>& markets) {
    // With no provider chosen the runner is empty and add_phrases gets nullptr, which leaves the
    // other markets to the label.
    const std::optional<ai::AiRunner> runner =
        configured_ai_runner(*engine_, *engine_->asset_bundle());
    // A nullopt keyword list or market list means every keyword or every project market.
    return add_phrases(*engine_, runner ? &*runner : nullptr, {}, project_, keyword_ids, markets);
  }
  std::int64_t add_keyword(const std::string& label) {
    auto lock = engine_->db().lock();
    // A manual keyword in the idea section of the fixture's project.
    return repos::insert_keyword(**lock, project_id_, label, repos::KeywordSource::Manual,
                                 quor_core::KeywordSection::Idea, clock_->now())
        ->id;
  }

  testing::ScriptedAiProviders agents_;
  std::int64_t project_id_ = 0;
  std::int64_t keyword_ = 0;
  repos::Project project_{};
};

// The agent's answer for the translated markets.
std::string localized(const nlohmann::json& items) {
  // The agent's reply is a JSON object whose items array holds entries with keyword, country and
  // phrase.
  return nlohmann::json{{"items", items}}.dump();
}

TEST_F(AddPhrasesTest, WithoutAnAiProviderEveryMarketGetsTheLabelAndManualPhrasesStay) {
  {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(repos::upsert_term(**lock, keyword_, "de", "schlafgeräusche",
                                   repos::TermSource::Manual, clock_->now()));
  }
  // No scripted agent is asked: us gets the label as Verbatim, de keeps its Manual phrase, and one
  // event follows the write.
  ASSERT_TRUE(add_phrases_now(std::nullopt, std::nullopt));
  auto stored = terms();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].country, "de");
  EXPECT_EQ(stored[0].source, repos::TermSource::Manual);
  EXPECT_EQ(stored[1].country, "us");
  EXPECT_EQ(stored[1].phrase, "sleep sounds");
  EXPECT_EQ(stored[1].source, repos::TermSource::Verbatim);
  EXPECT_EQ(drain_events().size(), 1u);
  for (const auto& agent : agents_.providers) EXPECT_TRUE(agent->requests().empty());
}

TEST_F(AddPhrasesTest, TranslatedMarketsTakeTheAgentsPhraseAndEnglishOnesTheLabel) {
  choose_claude();
  const std::int64_t noise = add_keyword("white noise");
  {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(repos::upsert_term(**lock, noise, "de", "weißes rauschen",
                                   repos::TermSource::Manual, clock_->now()));
  }
  // Country "DE" and the padded, double-spaced phrase are normalised to de and "schlaf geräusche";
  // the answer for white noise is dropped because its de phrase is Manual.
  claude().script_texts({localized({
      {{"keyword", "sleep sounds"}, {"country", "DE"}, {"phrase", " Schlaf  Geräusche "}},
      {{"keyword", "white noise"}, {"country", "de"}, {"phrase", "rauschen"}},
  })});
  ASSERT_TRUE(add_phrases_now(std::nullopt, std::nullopt));

  const auto requests = claude().requests();
  // One request carries both labels, including white noise, whose only translated market already
  // has a manual phrase.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].prompt.find("sleep sounds"), std::string::npos);
  EXPECT_NE(requests[0].prompt.find("white noise"), std::string::npos);
  struct Expected {
    std::int64_t keyword;
    std::string country, phrase;
    repos::TermSource source;
  };
  const std::vector<Expected> expected = {
      {keyword_, "de", "schlaf geräusche", repos::TermSource::Ai},
      {keyword_, "us", "sleep sounds", repos::TermSource::Verbatim},
      {noise, "de", "weißes rauschen", repos::TermSource::Manual},
      {noise, "us", "white noise", repos::TermSource::Verbatim}};
  const auto stored = terms();
  ASSERT_EQ(stored.size(), expected.size());
  for (const Expected& want : expected) {
    auto found = std::find_if(stored.begin(), stored.end(), [&](const repos::Term& term) {
      return term.keyword_id == want.keyword && term.country == want.country;
    });
    ASSERT_NE(found, stored.end()) << want.phrase;
    EXPECT_EQ(found->phrase, want.phrase);
    EXPECT_EQ(found->source, want.source);
  }
  EXPECT_EQ(drain_events().size(), 1u);
}

// A failed translation costs only the markets it was for: the English
// market gets the label, a market the agent answered gets its phrase, and
// the translation's error is returned. A stop writes nothing.
TEST_F(AddPhrasesTest, AFailedTranslationWritesWhatIsKnownAndReturnsItsError) {
  choose_claude();
  {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(repos::replace_project_markets(**lock, project_id_,
                                               std::vector<std::string>{"us", "de", "fr"}));
  }
  const std::string without_french =
      localized({{{"keyword", "sleep sounds"}, {"country", "de"}, {"phrase", "schlafgeräusche"}}});
  auto failed = [](ai::AiErrorKind kind) -> ScriptedAiProvider::Answer {
    return std::unexpected(ai::AiError("agent ended", ai::AiProviderId::ClaudeCode, kind));
  };
  struct Case {
    std::vector<ScriptedAiProvider::Answer> answers;
    ErrorCode code;
    std::string message_part;
    std::vector<std::string> written;  // "country=phrase/source", by country
  };
  const std::vector<Case> cases = {
      // Asked once more for the missing market, and still missing.
      {{ai::Completion{.text = without_french}, ai::Completion{.text = without_french}},
       ErrorCode::AiError,
       "missing a phrase for keyword \"sleep sounds\" in market \"fr\"",
       {"de=schlafgeräusche/ai", "us=sleep sounds/verbatim"}},
      {{failed(ai::AiErrorKind::Failed)},
       ErrorCode::AiError,
       "Claude Code reported an error.",
       {"us=sleep sounds/verbatim"}},
      // The agent's run ended by the job's stop.
      {{failed(ai::AiErrorKind::Cancelled)}, ErrorCode::Cancelled, "stopped", {}},
  };
  for (const Case& c : cases) {
    {
      // Each case starts with no terms for the keyword in any of the three markets, so earlier
      // cases leave nothing behind.
      auto lock = engine_->db().lock();
      for (const char* country : {"us", "de", "fr"})
        ASSERT_TRUE(repos::delete_term(**lock, keyword_, country));
    }
    // A fresh script per case; the first case's two answers are both used up, the second by the
    // retry for the missing market.
    claude().script(c.answers);
    auto result = add_phrases_now(std::nullopt, std::nullopt);
    ASSERT_FALSE(result) << c.message_part;
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_NE(result.error().message.find(c.message_part), std::string::npos)
        << result.error().message;
    std::vector<std::string> written;
    for (const repos::Term& term : terms()) {
      written.push_back(term.country + "=" + term.phrase + "/" +
                        std::string(storage::enum_text(term.source)));
    }
    EXPECT_EQ(written, c.written) << c.message_part;
    // An event is expected only when at least one term was written.
    EXPECT_EQ(drain_events().size(), c.written.empty() ? 0u : 1u) << c.message_part;
  }
}

TEST_F(AddPhrasesTest, ALaterLocalisationFinishesWhatAFailedTranslationLeft) {
  choose_claude();
  {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(repos::upsert_term(**lock, keyword_, "de", "schlafmusik", repos::TermSource::Ai,
                                   clock_->now()));
  }
  claude().script({std::unexpected(
      ai::AiError("refused", ai::AiProviderId::ClaudeCode, ai::AiErrorKind::Failed))});
  ASSERT_FALSE(add_phrases_now(std::nullopt, std::nullopt));
  // The failure leaves the earlier AI phrase for de in place and still writes the us label.
  auto stored = terms();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].phrase, "schlafmusik");  // the earlier translation stays
  EXPECT_EQ(stored[1].phrase, "sleep sounds");

  claude().script_texts({localized(
      {{{"keyword", "sleep sounds"}, {"country", "de"}, {"phrase", "schlafgeräusche"}}})});
  // A successful run replaces the de phrase, even though it was already an AI one, and keeps
  // source Ai.
  ASSERT_TRUE(add_phrases_now(std::nullopt, std::nullopt));
  stored = terms();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].phrase, "schlafgeräusche");
  EXPECT_EQ(stored[0].source, repos::TermSource::Ai);
  EXPECT_EQ(stored[1].phrase, "sleep sounds");
}

// What "Translate for all markets" runs: the job fails with the agent's
// reason, yet the keyword is searched in the English market meanwhile, and
// the next run finishes the rest.
TEST_F(AddPhrasesTest, ALocalizeJobWhoseTranslationFailsKeepsTheEnglishMarketAndItsReason) {
  choose_claude();
  const jobs::JobCtx ctx(engine_, {}, 0);
  const jobs::JobTask task =
      jobs::task::Localize{project_id_, std::vector<std::int64_t>{keyword_}, std::nullopt, false};
  claude().script({std::unexpected(
      ai::AiError("refused", ai::AiProviderId::ClaudeCode, ai::AiErrorKind::Failed))});
  // The failed job returns the agent's error text, yet the us phrase is already stored.
  auto failed = run_job_task(ctx, task, *engine_->asset_bundle());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, ErrorCode::AiError);
  EXPECT_EQ(failed.error().message, "Claude Code reported an error.");
  auto stored = terms();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].country, "us");
  EXPECT_EQ(stored[0].phrase, "sleep sounds");

  claude().script_texts({localized(
      {{{"keyword", "sleep sounds"}, {"country", "de"}, {"phrase", "schlafgeräusche"}}})});
  // The same task run again with a good answer fills de.
  ASSERT_TRUE(run_job_task(ctx, task, *engine_->asset_bundle()));
  stored = terms();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].country, "de");
  EXPECT_EQ(stored[0].phrase, "schlafgeräusche");
}

TEST_F(AddPhrasesTest, NamedKeywordsAndCountriesNarrowTheWriteAndNothingLeftMeansNoEvent) {
  // A keyword id that does not exist, and a country that is not a project market, each succeed
  // without writing a term or emitting an event.
  ASSERT_TRUE(add_phrases_now(std::vector<std::int64_t>{keyword_ + 100}, std::nullopt));
  ASSERT_TRUE(add_phrases_now(std::nullopt, std::vector<std::string>{"fr"}));
  EXPECT_TRUE(terms().empty());
  EXPECT_TRUE(drain_events().empty());

  ASSERT_TRUE(
      add_phrases_now(std::vector<std::int64_t>{keyword_}, std::vector<std::string>{"de", "fr"}));
  auto stored = terms();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].country, "de");
  EXPECT_EQ(stored[0].phrase, "sleep sounds");
}

}  // namespace
}  // namespace engine::workflows
