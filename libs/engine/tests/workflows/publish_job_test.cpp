// The publish of an agent: what the user approved is what reaches App
// Store Connect, whatever changes afterwards; a payload without approved
// listings asks again when it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/publish_summary.h"
#include "engine/dispatch/dispatch.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task_json.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/run_job_task.h"
#include "libs/console-apple/tests/fake_asc.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/quiet_host.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/jobs.h"
#include "storage/repos/listings.h"
#include "storage/repos/projects.h"

namespace engine::testing {
namespace {

namespace repos = storage::repos;
using console_apple::testing::FakeAsc;
using console_apple::testing::page;
using console_apple::testing::resource;
using console_apple::testing::single;
using quor_core::Store;

// Answers every question the same and counts them.
class AnsweringHost final : public QuietHost {
 public:
  // Records the locales of each summary shown, in call order, and returns whatever `answer` holds
  // at that moment, so a test can steer each confirmation and count how often the user was asked.
  PublishAnswer confirm_publish(const PublishSummary& summary, std::stop_token) override {
    asked.push_back(summary.locales);
    return answer;
  }

  // Tests switch this between Approved, Refused and TimedOut before a publish to decide the next
  // confirmation.
  PublishAnswer answer = PublishAnswer::Approved;
  // One entry per confirmation, so its size is the number of times a publish was put to the user.
  std::vector<std::vector<std::string>> asked;
};

// The console's only app info localization, id ail-1 in en-US; the PATCH route answers with the
// same resource under the name given.
nlohmann::json info_localization(const std::string& name) {
  return resource("appInfoLocalizations", "ail-1",
                  {{"locale", "en-US"}, {"name", name}, {"subtitle", "Deep work"}});
}

class PublishJobTest : public EngineTest {
 protected:
  PublishJobTest() {
    // Set before open_engine so that the engine is built with the answering host.
    host_override_ = host_;
    EngineConfig config;
    // Sends the engine's console calls to the fake server rather than to App Store Connect.
    config.console_endpoints.app_store_connect_base = asc_.server.url("/");
    open_engine(std::move(config));
    const nlohmann::json app = resource("apps", "123", {{"name", "Focus"}});
    asc_.server.on("GET", "/v1/apps/123", {{200, single(app)}});
    asc_.server.on(
        "GET", "/v1/apps/123/appInfos",
        {{200, page({resource("appInfos", "info-1", {{"state", "PREPARE_FOR_SUBMISSION"}})})}});
    // The version string 1.1 matches the one every publish in these tests names.
    asc_.server.on("GET", "/v1/apps/123/appStoreVersions",
                   {{200, page({resource("appStoreVersions", "ver-1",
                                         {{"versionString", "1.1"},
                                          {"platform", "IOS"},
                                          {"appVersionState", "PREPARE_FOR_SUBMISSION"}})})}});
    asc_.server.on("GET", "/v1/appInfos/info-1/appInfoLocalizations",
                   {{200, page({info_localization("Focus")})}});
    // No version localizations exist, so any version localization a publish needs has to be
    // created with a POST.
    asc_.server.on("GET", "/v1/appStoreVersions/ver-1/appStoreVersionLocalizations",
                   {{200, page({})}});
    // The only PATCH route: an update of the existing en-US app info localization; patches() reads
    // what was sent to it.
    asc_.server.on("PATCH", "/v1/appInfoLocalizations/ail-1",
                   {{200, single(info_localization("Focus"))}});
  }

  // A project bound to an App Store Connect account whose key is stored.
  void SetUp() override {
    // The account row below refers to this secret by the name console.test, so the engine can find
    // the key for its console calls.
    ASSERT_TRUE(secrets_->set("console.test", apple_secret_text(asc_.secret())));
    auto lock = engine_->db().lock().value();
    const auto account =
        repos::insert_console_account(*lock, Store::Apple, {"Team", "console.test"}, clock_->now());
    ASSERT_TRUE(account);
    // A project of the user's own, on the US market, tied to app 123, which the fake server
    // serves.
    const auto project = repos::insert_project(
        *lock,
        repos::NewProject(Store::Apple, repos::ProjectKind::Mine, "Focus", "us")
            .with_store_app_id("123"),
        clock_->now());
    ASSERT_TRUE(project);
    // The account is attached by a patch after the insert.
    repos::ProjectPatch patch;
    patch.console_account_id.emplace(account->id);
    ASSERT_TRUE(repos::update_project_row(*lock, project->id, patch, clock_->now()));
    // Kept as a string because the api commands take project ids as strings; tests turn it back
    // into a number with std::stoll.
    id_ = std::to_string(project->id);
  }

  // An en-US option with this title, chosen.
  void choose(const std::string& title) {
    // The choose below names opt-1, so it relies on the option just added getting that id.
    ASSERT_TRUE(dispatch(api::OptimizerOptionAdd{.project_id = id_,
                                                 .listing = {.locale = "en-US", .title = title}}));
    ASSERT_TRUE(dispatch(
        api::OptimizerChoose{.project_id = id_, .option_id = "opt-1", .core_phrases = {"focus"}}));
  }

  // Marked as coming from an agent, which is the path that asks the host to confirm before
  // anything is queued, as the tests below check.
  std::expected<void, ApiError> agent_publish() {
    return dispatch_action(*engine_,
                           api::OptimizerPublish{.project_id = id_, .version_string = "1.1"},
                           /*from_agent=*/true, {});
  }

  // Decodes the payload of every active job row into a task; a row with no payload is parsed as
  // JSON null.
  std::vector<jobs::JobTask> queued() {
    auto lock = engine_->db().lock().value();
    std::vector<jobs::JobTask> tasks;
    const auto rows = repos::list_active_jobs(*lock).value();
    for (const auto& row : rows) {
      tasks.push_back(
          jobs::read_job_task(nlohmann::json::parse(row.payload.value_or("null"))).value());
    }
    return tasks;
  }

  // Runs one task in the test's own thread, as a worker would, and hands back its result.
  std::expected<void, ApiError> run(const jobs::JobTask& task) {
    const jobs::JobCtx ctx(engine_, {}, 0);
    return workflows::run_job_task(ctx, task, *engine_->asset_bundle());
  }

  // The bodies of the PATCH requests the fake server received, in order; the en-US title goes out
  // through one of these.
  std::vector<std::string> patches() const {
    std::vector<std::string> bodies;
    for (const auto& sent : asc_.sent()) {
      if (sent.method == "PATCH") bodies.push_back(sent.body);
    }
    return bodies;
  }

  FakeAsc asc_;
  std::shared_ptr<AnsweringHost> host_ = std::make_shared<AnsweringHost>();
  std::string id_;
};

// The approval fixes the listing: an edit made after it and before the job runs must not reach the
// console.
TEST_F(PublishJobTest, AnEditAfterTheApprovalIsNotPublished) {
  choose("Approved title");
  ASSERT_TRUE(agent_publish());
  EXPECT_EQ(host_->asked, (std::vector<std::vector<std::string>>{{"en-US"}}));
  ASSERT_TRUE(dispatch(api::OptimizerOptionUpdate{
      .project_id = id_, .option_id = "opt-1", .listing = {.locale = "en-US", .title = "Edited"}}));

  // The approved publish is queued as a single job, not run at once.
  const auto tasks = queued();
  ASSERT_EQ(tasks.size(), 1u);
  ASSERT_TRUE(run(tasks[0]));
  const auto sent = patches();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("Approved title"), std::string::npos) << sent[0];
  EXPECT_EQ(sent[0].find("Edited"), std::string::npos) << sent[0];
  EXPECT_EQ(host_->asked.size(), 1u);  // the job did not ask again
}

// A Publish task built by hand carries no approved listings, so each run of it asks the host
// first: refused, nothing is sent; approved, the current title goes out.
TEST_F(PublishJobTest, APayloadWithoutApprovedListingsAsksAgainWhenItRuns) {
  choose("Current title");
  host_->answer = PublishAnswer::Refused;
  // std::stoll turns the string id back into the task's numeric project id.
  const auto refused = run(jobs::task::Publish{std::stoll(id_), "1.1"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ErrorCode::NotApproved);
  EXPECT_TRUE(patches().empty());

  host_->answer = PublishAnswer::Approved;
  ASSERT_TRUE(run(jobs::task::Publish{std::stoll(id_), "1.1"}));
  const auto sent = patches();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("Current title"), std::string::npos) << sent[0];
  // One question per run: the refused one and the approved one.
  EXPECT_EQ(host_->asked.size(), 2u);
}

// Refused and TimedOut both give NotApproved, each with its own message, and neither leaves an
// active job behind.
TEST_F(PublishJobTest, AnAgentsPublishIsQueuedOnlyWhenApproved) {
  choose("Title");
  host_->answer = PublishAnswer::Refused;
  EXPECT_EQ(agent_publish().error(),
            ApiError(ErrorCode::NotApproved, "the user did not approve this publish in the app"));
  host_->answer = PublishAnswer::TimedOut;
  EXPECT_EQ(agent_publish().error(),
            ApiError(ErrorCode::NotApproved,
                     "publish confirmation timed out in the app; nothing was published"));
  EXPECT_TRUE(queued().empty());
}

TEST_F(PublishJobTest, EachListingIsWrittenUnderItsOwnLocaleNotTheConsolesFirst) {
  // A British app: its own listing lives under en-GB, which App Store
  // Connect does not hold yet; only en-US exists there.
  {
    // Moving the main country to gb makes en-GB the main locale, as the check below confirms.
    auto lock = engine_->db().lock().value();
    repos::ProjectPatch patch;
    patch.main_country = "gb";
    ASSERT_TRUE(repos::update_project_row(*lock, std::stoll(id_), patch, clock_->now()));
  }
  // Creation routes for the two locales the console lacks; each answers 201 with a new id.
  asc_.server.on(
      "POST", "/v1/appStoreVersionLocalizations",
      {{201, single(resource("appStoreVersionLocalizations", "vl-new", {{"locale", "en-GB"}}))}});
  asc_.server.on(
      "POST", "/v1/appInfoLocalizations",
      {{201, single(resource("appInfoLocalizations", "ail-new", {{"locale", "en-GB"}}))}});
  // An option sent in fr-FR before any run: it goes out in the main locale.
  ASSERT_TRUE(dispatch(api::OptimizerOptionAdd{
      .project_id = id_,
      .listing = {.locale = "fr-FR", .title = "Focus Timer UK", .keywords = "focus,timer"}}));
  // Choosing opt-1 makes the fr-FR option the main listing, which then goes out under en-GB.
  ASSERT_TRUE(dispatch(
      api::OptimizerChoose{.project_id = id_, .option_id = "opt-1", .core_phrases = {"focus"}}));
  // Adds a ready de-DE draft straight into the optimizer document, so that a second locale is
  // published beside the main one.
  ASSERT_TRUE(workflows::optimizer::change_optimizer_doc(
      *engine_, std::stoll(id_),
      [](workflows::optimizer::OptimizerDoc& doc) -> std::expected<void, ApiError> {
        workflows::optimizer::LocaleDraft draft;
        draft.locale = "de-DE";
        draft.market = "de";
        draft.status = workflows::optimizer::LocaleStatus::Ready;
        draft.listing = {.locale = "de-DE", .title = "Fokus Timer", .keywords = "fokus"};
        doc.state.locales.push_back(draft);
        return {};
      }));
  EXPECT_EQ(
      workflows::optimizer::load_optimizer_doc_locked(*engine_, std::stoll(id_))->state.main_locale,
      "en-GB");

  // Queued here and run below in the test's thread.
  ASSERT_TRUE(dispatch(api::OptimizerPublish{.project_id = id_, .version_string = "1.1"}));
  const auto tasks = queued();
  ASSERT_EQ(tasks.size(), 1u);
  const auto published = run(tasks[0]);
  ASSERT_TRUE(published) << published.error().message;

  // Both locales were created where they belong; the en-US ones were not
  // touched.
  std::vector<std::pair<std::string, std::string>> writes;  // target, locale
  // Every non-GET request becomes a pair of method with target and the locale in its body;
  // "(none)" marks a body with no locale attribute.
  for (const auto& sent : asc_.sent()) {
    if (sent.method == "GET") continue;
    const nlohmann::json body = nlohmann::json::parse(sent.body);
    writes.emplace_back(sent.method + " " + sent.target,
                        body["data"]["attributes"].value("locale", "(none)"));
  }
  // For each locale, the version localization is created before the app info localization, the
  // main locale first; no PATCH of the en-US resources appears.
  EXPECT_EQ(writes, (std::vector<std::pair<std::string, std::string>>{
                        {"POST /v1/appStoreVersionLocalizations", "en-GB"},
                        {"POST /v1/appInfoLocalizations", "en-GB"},
                        {"POST /v1/appStoreVersionLocalizations", "de-DE"},
                        {"POST /v1/appInfoLocalizations", "de-DE"},
                    }));
  // The stored listings follow the locales actually written, not en-US or the fr-FR the option was
  // entered in.
  auto lock = engine_->db().lock().value();
  const auto listings = repos::list_listings(*lock, std::stoll(id_)).value();
  std::vector<std::string> locales;
  for (const auto& row : listings) locales.push_back(row.listing.locale);
  // Sorted because the order of stored listings is not part of what is checked.
  std::ranges::sort(locales);
  EXPECT_EQ(locales, (std::vector<std::string>{"de-DE", "en-GB"}));
}

// A publish the user did not approve leaves a stopped row in the jobs list
// that says what the agent asked for (in the window's field names) and what
// became of it; nothing runs it.
TEST_F(PublishJobTest, AnUnapprovedPublishLeavesAStoppedJobThatSaysWhy) {
  choose("Title");
  // Both answers are tried in turn on the same project and chosen option.
  const std::pair<PublishAnswer, std::string> answers[] = {
      {PublishAnswer::Refused, "the user did not approve this publish in the app"},
      {PublishAnswer::TimedOut,
       "publish confirmation timed out in the app; nothing was published"}};
  for (const auto& [answer, outcome] : answers) {
    host_->answer = answer;
    ASSERT_FALSE(agent_publish());
    auto lock = engine_->db().lock().value();
    // The front of the recent list is taken as the row this attempt just left.
    const repos::JobRow last = repos::list_recent_jobs(*lock).value().front();
    EXPECT_EQ(last.kind, "publish");
    EXPECT_EQ(last.state, repos::JobState::Cancelled);
    EXPECT_EQ(last.project_id, std::stoll(id_));
    EXPECT_TRUE(last.manual);
    // Worked case for Refused: "An AI agent asked to publish Name (en-US): the user did not
    // approve this publish in the app."
    EXPECT_EQ(last.error, "An AI agent asked to publish Name (en-US): " + outcome + ".");
  }
  EXPECT_TRUE(queued().empty());
  auto lock = engine_->db().lock().value();
  // Two rows in all, one per attempt: neither refusal recorded anything else.
  EXPECT_EQ(repos::list_recent_jobs(*lock).value().size(), 2u);
}

}  // namespace
}  // namespace engine::testing
