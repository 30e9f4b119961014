// Creative drafts: the save against the store's limits, the lenient read,
// the read command, and generation by a scripted agent.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "engine/dispatch/dispatch.h"
#include "engine/settings/settings_storage.h"
#include "engine/views/creative.h"
#include "engine/workflows/creative/draft.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "libs/engine/tests/scripted_ai_provider.h"
#include "storage/repos/jobs.h"
#include "storage/repos/optimizer_state.h"
#include "storage/repos/projects.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
namespace creative = workflows::creative;
using AgentId = ai::AiProviderId;
using nlohmann::json;
using quor_core::Store;
using storage::testing::ok;

class CreativeTest : public JobsTest {
 protected:
  CreativeTest() {
    // As in the brainstorm tests, the scripted providers are set before restart(), and Codex is
    // the only agent. apple_ comes from the fixture's add_project, google_ from store_project.
    ai_providers_override_ = agents_.maker();
    restart();
    agent().found = {{.path = "/usr/bin/codex"}};
    EXPECT_TRUE(settings::settings_save(
        engine_->db(), {{"aiProvider", "codex"}, {"aiFallback", false}}, clock_->now()));
    apple_ = add_project({"us"});
    google_ = store_project(Store::Google);
  }

  engine::testing::ScriptedAiProvider& agent() { return agents_[AgentId::Codex]; }

  // Inserts, under the lock, a Mine project on the given store with the store app id "com.a".
  std::int64_t store_project(Store store) {
    auto lock = engine_->db().lock().value();
    const auto project = ok(repos::insert_project(
        *lock,
        repos::NewProject(store, repos::ProjectKind::Mine, "Play", "us").with_store_app_id("com.a"),
        clock_->now()));
    return project.id;
  }

  std::expected<void, ApiError> dispatch(const json& value) {
    // Actions go through read_action first, as JSON from the app would, so these tests also cover
    // the field names the reader accepts.
    auto action = api::read_action(value);
    EXPECT_TRUE(action) << action.error();
    return dispatch_action(*engine_, std::move(*action), false, {});
  }

  std::expected<void, ApiError> save(std::int64_t project, const std::vector<std::string>& captions,
                                     const std::string& name = "",
                                     const std::string& long_text = "") {
    // The save payload uses camelCase event keys, and the short description is always empty here.
    return dispatch(
        {{"type", "creative.save"},
         {"projectId", std::to_string(project)},
         {"captions", captions},
         {"event", {{"name", name}, {"shortDescription", ""}, {"longDescription", long_text}}}});
  }

  std::expected<void, ApiError> generate(std::int64_t project,
                                         std::optional<std::uint32_t> captions,
                                         std::optional<bool> event = std::nullopt) {
    // An empty captions count or event flag leaves that choice to the job. directions and ai are
    // never set here.
    const task::Creative job{.project_id = project,
                             .captions = captions,
                             .event = event,
                             .directions = std::nullopt,
                             .ai = std::nullopt};
    const auto queued = enqueue(job);
    {
      // The claim runs in its own scope, so the lock is released before the task runs.
      auto lock = engine_->db().lock().value();
      ok(repos::claim_job(*lock, queued.id, clock_->now()));
    }
    return workflows::run_job_task(JobCtx(engine_, {}, queued.id), job, *engine_->asset_bundle());
  }

  creative::CreativeDraft draft(std::int64_t project) {
    return creative::load_creative_draft(*engine_, project).value();
  }

  // Writes the JSON value as it stands, without the save's checks, so tests can plant drafts that
  // a save would refuse or that have another shape.
  void store_raw(std::int64_t project, const json& value) {
    auto lock = engine_->db().lock().value();
    ok(repos::save_creative_draft(*lock, project, value, clock_->now()));
  }

  // An answer holding only what was asked: captions when given, the event
  // when named.
  static std::string answer(const std::vector<std::string>& captions,
                            const std::optional<std::string>& name,
                            const std::string& rationale = "Why") {
    // The agent answers with snake_case event keys, unlike the camelCase used by saves and stored
    // drafts.
    json value = {{"rationale", rationale}};
    if (!captions.empty()) value["captions"] = captions;
    if (name)
      value["event"] = {
          {"name", *name}, {"short_description", "Short"}, {"long_description", "Long"}};
    return value.dump();
  }

  engine::testing::ScriptedAiProviders agents_;
  std::int64_t apple_ = 0;
  std::int64_t google_ = 0;
};

TEST_F(CreativeTest, SavingChecksTheStoresLimitsInOrder) {
  // Limits are 10 captions on the App Store and 8 on Google Play, 60 characters each. The count is
  // checked first, so eleven captions that include a 61-character one report the count. Blanks are
  // trimmed before measuring: the padded caption is 64 bytes but 60 after trimming. Length counts
  // code points: 30 x plus 30 é is 90 bytes but 60 characters. An App Store event name of 31
  // reports the name, though the long text of 121 also exceeds the App Store's 120. On Google Play
  // a name of 31 fits.
  const std::string c60(60, 'c');
  const std::string c61(61, 'c');
  struct Case {
    std::string name;
    bool google;
    std::vector<std::string> captions;
    std::string event_name;
    std::string long_text;
    std::string error;  // "" when it saves
  };
  const std::vector<Case> cases = {
      {"eleven on the App Store", false, std::vector<std::string>(11, "a"), "", "",
       "Up to 10 screenshot captions."},
      {"too many wins over too long",
       false,
       {"a", "b", "c", c61, "a", "a", "a", "a", "a", "a", "a"},
       "",
       "",
       "Up to 10 screenshot captions."},
      {"nine on Google Play", true, std::vector<std::string>(9, "a"), "", "",
       "Up to 8 screenshot captions."},
      {"eight on Google Play", true, std::vector<std::string>(8, "a"), "", "", ""},
      {"sixty characters", false, {c60}, "", "", ""},
      {"sixty-one characters", false, {c61}, "", "", "Caption 1 is over 60 characters."},
      {"blanks are not counted", false, {"  " + c60 + "  "}, "", "", ""},
      {"code points, not bytes",
       false,
       {std::string(30, 'x') +
        [] {
          std::string e;
          for (int i = 0; i < 30; ++i) e += "\xC3\xA9";
          return e;
        }()},
       "",
       "",
       ""},
      {"a long App Store event name",
       false,
       {},
       std::string(31, 'n'),
       std::string(121, 'l'),
       "Event name is over 30 characters."},
      {"the same name on Google Play", true, {}, std::string(31, 'n'), "", ""},
  };
  for (const Case& c : cases) {
    const auto saved = save(c.google ? google_ : apple_, c.captions, c.event_name, c.long_text);
    if (c.error.empty()) {
      EXPECT_TRUE(saved) << c.name << ": " << saved.error().message;
    } else {
      ASSERT_FALSE(saved) << c.name;
      EXPECT_EQ(saved.error().code, ErrorCode::InvalidInput) << c.name;
      // Caption numbers in messages count from 1.
      EXPECT_EQ(saved.error().message, c.error) << c.name;
    }
  }
}

TEST_F(CreativeTest, SavingTrimsKeepsEmptyCaptionsAndTheLastRationale) {
  // The planted draft has the rationale "Because". Saving sends no rationale, so the old one
  // stays. Empty captions keep their place, and updated_at becomes the current clock in RFC 3339
  // seconds.
  store_raw(apple_, {{"captions", {"old"}},
                     {"event", {{"name", ""}, {"shortDescription", ""}, {"longDescription", ""}}},
                     {"rationale", "Because"},
                     {"updatedAt", "2020-01-01T00:00:00Z"}});
  ASSERT_TRUE(save(apple_, {"  Sleep well  ", "", "Wake"}, " Calm Week "));
  const auto saved = draft(apple_);
  EXPECT_EQ(saved.captions, (std::vector<std::string>{"Sleep well", "", "Wake"}));
  EXPECT_EQ(saved.event.name, "Calm Week");
  EXPECT_EQ(saved.rationale, "Because");
  EXPECT_EQ(saved.updated_at, quor_core::rfc3339_seconds(clock_->now()));
}

TEST_F(CreativeTest, TheStoredDraftHoldsEveryKeyInByteOrder) {
  ASSERT_TRUE(save(apple_, {"Sleep", ""}, "Calm Week"));
  const auto stored = [&] {
    auto lock = engine_->db().lock().value();
    return ok(repos::load_creative_draft_value(*lock, apple_));
  }();
  ASSERT_TRUE(stored);
  // nlohmann::json's default object keeps its keys sorted, so the dump lists captions, event,
  // rationale, updatedAt, and longDescription before name. An absent rationale is stored as null.
  EXPECT_EQ(stored->dump(),
            R"({"captions":["Sleep",""],"event":{"longDescription":"","name":"Calm Week",)"
            R"("shortDescription":""},"rationale":null,"updatedAt":")" +
                quor_core::rfc3339_seconds(clock_->now()) + R"("})");
}

TEST_F(CreativeTest, AStoredDraftThatDoesNotFitReadsEmptyAndTheReadShowsTheLimits) {
  // An event object without longDescription makes the whole draft read as empty. The array form,
  // in the order captions, event, rationale, updatedAt, is read by position.
  store_raw(apple_, {{"captions", {"a"}}, {"event", {{"name", "n"}, {"shortDescription", "s"}}}});
  EXPECT_EQ(draft(apple_), creative::CreativeDraft{});
  store_raw(apple_,
            json::array({json::array({"a", "b"}),
                         {{"name", "n"}, {"shortDescription", "s"}, {"longDescription", "l"}},
                         nullptr,
                         "2020-01-01T00:00:00Z"}));
  EXPECT_EQ(draft(apple_).captions, (std::vector<std::string>{"a", "b"}));

  const auto google = views::get_creative(*engine_, std::to_string(google_));
  ASSERT_TRUE(google);
  // The view fixes its own key order and the Google limits: 8 captions of 60 characters, event
  // name and short text of 80, long text of 500. The App Store's long text limit is 120.
  EXPECT_EQ(
      google->dump(),
      R"({"projectId":")" + std::to_string(google_) +
          R"(","store":"google","captions":[],"event":{"name":"","shortDescription":"","longDescription":""},"limits":{"captions":8,"caption":60,"eventName":80,"eventShort":80,"eventLong":500},"rationale":null,"updatedAt":null})");
  const auto apple = views::get_creative(*engine_, std::to_string(apple_));
  EXPECT_EQ((*apple)["limits"]["eventLong"], 120);
  // A non-numeric id is invalid input; an unknown number is not found.
  EXPECT_EQ(views::get_creative(*engine_, "abc").error().code, ErrorCode::InvalidInput);
  EXPECT_EQ(views::get_creative(*engine_, "999").error().code, ErrorCode::NotFound);
}

TEST_F(CreativeTest, GenerateChecksTheAgentAndTheSelectionBeforeQueueing) {
  // Zero captions and no event are refused before anything is queued. Three captions queue one
  // job, of kind "optimizer".
  const auto neither = dispatch({{"type", "creative.generate"},
                                 {"projectId", std::to_string(apple_)},
                                 {"captions", 0},
                                 {"event", false}});
  ASSERT_FALSE(neither);
  EXPECT_EQ(neither.error().message, "Choose captions, the event, or both.");
  ASSERT_TRUE(dispatch(
      {{"type", "creative.generate"}, {"projectId", std::to_string(apple_)}, {"captions", 3}}));
  auto lock = engine_->db().lock().value();
  const auto jobs = ok(repos::list_recent_jobs(*lock));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, "optimizer");
}

TEST_F(CreativeTest, GenerationRepairsOnceAndMergesWhatWasAsked) {
  // The planted draft has seven captions, an event named "Old" and a rationale.
  store_raw(apple_,
            {{"captions", {"1", "2", "3", "4", "5", "6", "7"}},
             {"event", {{"name", "Old"}, {"shortDescription", "s"}, {"longDescription", "l"}}},
             {"rationale", "Old reason"},
             {"updatedAt", nullptr}});
  // No count: the draft's seven are asked for; the first answer leaves one blank.
  const std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", " g "};
  // The first answer blanks caption 3, so the repair prompt names it. The second answer's " g " is
  // stored trimmed.
  agent().script_texts(
      {answer({"a", "b", "  ", "d", "e", "f", "g"}, std::nullopt), answer(seven, std::nullopt)});
  const auto generated = generate(apple_, std::nullopt, false);
  ASSERT_TRUE(generated) << generated.error().message;
  const auto requests = agent().requests();
  ASSERT_EQ(requests.size(), 2u);
  // With no count, the draft's seven captions set maxItems. With the event off, the schema has no
  // event property.
  EXPECT_EQ((*requests[0].schema)["properties"]["captions"]["maxItems"], 7);
  EXPECT_FALSE((*requests[0].schema)["properties"].contains("event"));
  EXPECT_NE(requests[1].prompt.find("caption 3 is empty"), std::string::npos);
  auto merged = draft(apple_);
  EXPECT_EQ(merged.captions.size(), 7u);
  EXPECT_EQ(merged.captions.back(), "g");
  // The event was not asked for, so it stays "Old". The answer's rationale "Why" replaces the old
  // one.
  EXPECT_EQ(merged.event.name, "Old");
  EXPECT_EQ(merged.rationale, "Why");

  // Five asked of a draft of seven leave exactly the five new ones.
  agent().script_texts({answer({"v", "w", "x", "y", "z"}, std::nullopt)});
  ASSERT_TRUE(generate(apple_, 5, false));
  EXPECT_EQ(draft(apple_).captions, (std::vector<std::string>{"v", "w", "x", "y", "z"}));

  // The event alone keeps the captions; a blank rationale drops the old one.
  agent().script_texts({answer({}, " Calm Week ", "  ")});
  // Zero captions and an unset event flag ask for the event alone.
  ASSERT_TRUE(generate(apple_, 0));
  merged = draft(apple_);
  EXPECT_EQ(merged.captions.size(), 5u);
  EXPECT_EQ(merged.event.name, "Calm Week");
  EXPECT_FALSE(merged.rationale);
}

TEST_F(CreativeTest, ABadAnswerFailsTheJobAndLeavesTheDraft) {
  // Both answers give an event name of blanks, so the one repair fails too, and the job fails
  // after two requests. The Apple project, never saved to in this test, still reads as an empty
  // draft.
  agent().script_texts({answer({"a"}, "  "), answer({"a"}, "  ")});
  const auto failed = generate(apple_, 1);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().message.find("event.name is empty"), std::string::npos)
      << failed.error().message;
  EXPECT_EQ(agent().requests().size(), 2u);
  EXPECT_EQ(draft(apple_), creative::CreativeDraft{});

  // Google Play takes at most eight.
  agent().script_texts({answer(std::vector<std::string>(8, "x"), std::nullopt)});
  // Twelve captions are asked for on Google Play, and the eight answered are all stored.
  const auto eight = generate(google_, 12, false);
  ASSERT_TRUE(eight) << eight.error().message;
  EXPECT_EQ(draft(google_).captions.size(), 8u);
}

}  // namespace
}  // namespace engine::jobs::testing
