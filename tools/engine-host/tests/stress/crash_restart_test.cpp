// The engine killed with SIGKILL in the middle of its work and started
// again on the same data folder, over and over: the database stays sound,
// every write a client saw acknowledged is there, and the job the kill
// interrupted runs again to its end. Each kill comes at a state the test
// has seen (a request of the job that the fake store or advertising
// platform holds open, or a task its fake agent never ends), at a
// different point of the job each round.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/fake_claude.h"
#include "libs/platform/tests/private_keyring.h"
#include "storage/db.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/stress/host_session.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using nlohmann::json;
using testing::HostSession;

constexpr int kRounds = 20;
constexpr std::string_view kCheckedProject = "1";
const std::vector<std::string> kPhrases = {"sleep",       "white noise", "rain sounds",
                                           "sleep timer", "ocean waves", "fan noise"};

// A request of the job the test holds open until the store goes away: the
// engine is surely inside the job when it is killed.
constexpr std::chrono::minutes kHeld{10};

// Waits until `done` holds, looking every few milliseconds, for at most two
// minutes (a sanitizer build on a loaded machine is slow); false if never.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::size_t count_path(const fakes::FakeServer& server, std::string_view path) {
  const auto requests = server.requests();
  return static_cast<std::size_t>(
      std::ranges::count_if(requests, [path](const fakes::Request& r) { return r.path == path; }));
}

// A search page with Focus Timer second.
fakes::Reply ranked_page(std::chrono::milliseconds delay = {}) {
  return {
      200,
      engine::testing::search_answer({"901", std::string(engine::testing::kFocusTimerId), "902"}),
      {{"Content-Type", "application/json"}},
      delay};
}

// Creates folders through its own connection, one after the other, until
// the connection ends; keeps the names whose creation was acknowledged.
class Writer {
 public:
  Writer(std::unique_ptr<BridgeClient> client, int round) : client_(std::move(client)) {
    thread_ = std::thread([this, round] {
      for (int n = 0; client_ && !stop_; ++n) {
        const std::string name = "folder " + std::to_string(round) + "-" + std::to_string(n);
        const json reply = client_->call("folder.create", {{"name", name}});
        if (reply.is_null()) return;  // the engine is gone
        std::lock_guard lock(mutex_);
        if (reply.contains("error")) {
          errors_.push_back(reply.dump());
          return;
        }
        acknowledged_.push_back(name);
      }
    });
  }
  ~Writer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::size_t acknowledged_count() const {
    std::lock_guard lock(mutex_);
    return acknowledged_.size();
  }
  // After the engine has gone.
  std::vector<std::string> acknowledged() {
    thread_.join();
    thread_ = std::thread();
    return acknowledged_;
  }
  std::vector<std::string> errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
  }

 private:
  std::unique_ptr<BridgeClient> client_;
  std::atomic<bool> stop_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> acknowledged_;
  std::vector<std::string> errors_;
  std::thread thread_;
};

class CrashRestart : public ::testing::Test {
 protected:
  // An App Store project "1" of Focus Timer in us tracking kPhrases.
  void seed_checked_project() {
    ASSERT_EQ(testing::seed_tracked_project(data_.path(), "Focus Timer",
                                            engine::testing::kFocusTimerId, "us", {"us"}, kPhrases)
                  .size(),
              kPhrases.size());
  }

  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

// The US rank of each keyword of the board, by label.
std::map<std::string, json> us_ranks(const json& board) {
  std::map<std::string, json> ranks;
  for (const json& section : board["sections"]) {
    for (const json& row : section["rows"]) ranks[row["label"]] = row["cells"]["us"]["rank"];
  }
  return ranks;
}

TEST_F(CrashRestart, ARankCheckKilledAtAnyPointRunsAgainAndNoAcknowledgedWriteIsLost) {
  seed_checked_project();
  if (HasFatalFailure()) return;
  const std::string search_path(engine::testing::kAppStoreSearchPath);
  std::set<std::string> acknowledged;
  std::string interrupted;  // the check job the last kill cut short
  int resumed = 0;
  for (int round = 0; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fakes::FakeServer stores;
    stores.on("GET", search_path, {ranked_page()});
    HostSession host(data_.path(), runtime_.path(), stores.base_url());
    ASSERT_TRUE(host.ready());

    ASSERT_EQ(testing::integrity_check(data_.path()), std::vector<std::string>{"ok"});
    if (!interrupted.empty()) {
      const json job = testing::job_when_idle(host.client(), interrupted);
      ASSERT_EQ(job["status"], "done") << job.dump();
      ++resumed;
      std::map<std::string, json> expected;
      for (const std::string& phrase : kPhrases) expected[phrase] = 2;
      EXPECT_EQ(us_ranks(testing::result_of(host.client(), "get_board",
                                            {{"projectId", kCheckedProject}})),
                expected);
    }
    std::set<std::string> stored;
    const json snapshot = testing::result_of(host.client(), "get_snapshot");
    for (const json& folder : snapshot["folders"]) {
      stored.insert(folder["name"].get<std::string>());
    }
    for (const std::string& name : acknowledged) EXPECT_TRUE(stored.contains(name)) << name;
    if (round == kRounds) {
      EXPECT_TRUE(host.stop());
      break;
    }

    // The round's kill comes while the job waits for its n-th search.
    const std::size_t held_at = 1 + static_cast<std::size_t>(round) % kPhrases.size();
    const std::size_t searched = count_path(stores, search_path);
    std::vector<fakes::Reply> replies(held_at - 1, ranked_page());
    replies.push_back(ranked_page(kHeld));
    stores.on("GET", search_path, replies);
    Writer writer(host.connect(), round);
    ASSERT_TRUE(eventually([&] { return writer.acknowledged_count() >= 1; }));
    ASSERT_EQ(testing::result_of(host.client(), "check.run",
                                 {{"projectId", kCheckedProject}, {"force", true}}),
              nullptr);
    interrupted = testing::newest_job(host.client(), "check");
    ASSERT_FALSE(interrupted.empty());
    ASSERT_TRUE(eventually([&] { return count_path(stores, search_path) >= searched + held_at; }));
    host.kill();
    const std::vector<std::string> added = writer.acknowledged();
    EXPECT_EQ(writer.errors(), std::vector<std::string>{});
    acknowledged.insert(added.begin(), added.end());
  }
  EXPECT_EQ(resumed, kRounds);
  std::printf(
      "crash test: %d kills during a rank check, %d checks run again to their end, "
      "%zu acknowledged writes kept\n",
      kRounds, resumed, acknowledged.size());
}

// A fake Claude Code in front of engine::testing::FakeClaude for one host
// run. Once armed, the `held`-th task it is given from then on (counted
// across parallel calls) never ends, and says so with its process id in
// the file "held"; the other tasks, and every question that is not a task,
// go to the fake.
class HeldAgent {
 public:
  explicit HeldAgent(const engine::testing::FakeClaude& fake) {
    std::filesystem::create_directories(dir_.path() / "bin");
    const auto fake_env = fake.environment();
    const std::string real = fake_env[0].substr(fake_env[0].find('=') + 1) + "/claude";
    home_ = fake_env[1];
    const std::string d = dir_.path().string();
    std::ofstream(program()) << "#!/bin/sh\n"
                             << "case \"$*\" in *'\"type\"'*)\n"
                             << "  if [ -e '" << d << "/armed' ]; then\n"
                             << "    n=1\n"
                             << "    while ! /bin/mkdir '" << d
                             << "/call.'$n 2>/dev/null; do n=$((n+1)); done\n"
                             << "    if [ $n -eq \"$(/bin/cat '" << d << "/armed')\" ]; then\n"
                             << "      echo $$ > '" << d << "/held.new'\n"
                             << "      /bin/mv '" << d << "/held.new' '" << d << "/held'\n"
                             << "      exec /bin/sleep 600\n"
                             << "    fi\n"
                             << "  fi ;;\n"
                             << "esac\n"
                             << "exec '" << real << "' \"$@\"\n";
    std::filesystem::permissions(program(), std::filesystem::perms::owner_all);
  }

  void arm(int held) const { std::ofstream(dir_.path() / "armed") << held << "\n"; }

  std::vector<std::string> environment() const {
    return {"PATH=" + (dir_.path() / "bin").string(), home_};
  }
  // True once the held task has started.
  bool holding() const { return std::filesystem::exists(dir_.path() / "held"); }
  // Ends the held task, as the end of the engine that ran it would.
  void end_held() const {
    const pid_t pid = std::stoi(testing::read_file(dir_.path() / "held"));
    ::kill(pid, SIGKILL);
  }

 private:
  std::filesystem::path program() const { return dir_.path() / "bin" / "claude"; }

  fakes::TempDir dir_;
  std::string home_;
};

constexpr int kOptimizerRounds = 4;

TEST_F(CrashRestart, AnOptimizerRunKilledWhileItsAgentWorksRunsAgainToItsOptions) {
  {
    auto db = storage::open_database(storage::database_file(data_.path()));
    ASSERT_TRUE(db) << db.error().message();
    testing::seed_sleep_project(*db, /*with_ai=*/true);
  }
  const engine::testing::FakeClaude fake;
  std::string interrupted;
  int resumed = 0;
  for (int round = 0; round <= kOptimizerRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fakes::FakeServer stores;
    stores.on("GET", std::string(engine::testing::kAppStoreSearchPath), {ranked_page()});
    const HeldAgent agent(fake);
    HostSession host(data_.path(), runtime_.path(), stores.base_url(), {}, agent.environment());
    ASSERT_TRUE(host.ready());

    ASSERT_EQ(testing::integrity_check(data_.path()), std::vector<std::string>{"ok"});
    if (!interrupted.empty()) {
      const json job = testing::job_when_idle(host.client(), interrupted);
      ASSERT_EQ(job["status"], "done") << job.dump();
      ++resumed;
      const json state = testing::result_of(host.client(), "get_optimizer", {{"projectId", "1"}});
      std::vector<std::string> titles;
      for (const json& option : state["options"]) titles.push_back(option["listing"]["title"]);
      EXPECT_EQ(titles, engine::testing::FakeClaude::option_titles());
      EXPECT_EQ(state["step"], "options");
    }
    if (round == kOptimizerRounds) {
      EXPECT_TRUE(host.stop());
      break;
    }
    // Its scouting (the first task) or its composing (the second) is held.
    agent.arm(1 + round % 2);
    ASSERT_EQ(testing::result_of(host.client(), "optimizer.start",
                                 {{"projectId", "1"}, {"locale", "en-US"}}),
              nullptr);
    interrupted = testing::newest_job(host.client(), "optimizer");
    ASSERT_FALSE(interrupted.empty());
    ASSERT_TRUE(eventually([&] { return agent.holding(); }));
    host.kill();
    agent.end_held();
  }
  EXPECT_EQ(resumed, kOptimizerRounds);
  std::printf("crash test: %d kills during an optimizer run, %d runs again to their end\n",
              kOptimizerRounds, resumed);
}

constexpr int kPopularityRounds = 4;
constexpr std::string_view kPlannerPath =
    "/v26/customers/1234567890:generateKeywordHistoricalMetrics";
const std::vector<std::string> kPopularityMarkets = {"gb", "us"};

// The planner's answer for every market: both phrases with `searches`.
fakes::Reply planner_answer(int searches, std::chrono::milliseconds delay = {}) {
  json results = json::array();
  for (const char* phrase : {"sleep", "white noise"}) {
    results.push_back(
        {{"text", phrase}, {"keywordMetrics", {{"avgMonthlySearches", std::to_string(searches)}}}});
  }
  return {200, json{{"results", results}}.dump(), {{"Content-Type", "application/json"}}, delay};
}

TEST_F(CrashRestart, APopularityFetchKilledBetweenMarketsRunsAgainForEveryMarket) {
  platform::testing_keyring::PrivateKeyring keyring;
  ASSERT_EQ(keyring.start(platform::testing_keyring::PrivateKeyring::User::ChildrenOnly),
            (std::expected<void, std::string>()));
  ASSERT_EQ(testing::seed_tracked_project(data_.path(), "Sleep", "123", "us", kPopularityMarkets,
                                          {"sleep", "white noise"})
                .size(),
            2u);
  std::string interrupted;
  int resumed = 0;
  for (int round = 0; round <= kPopularityRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each host run's platform gives its own figure, so a market the run
    // again skipped would show the figure of an earlier one.
    const int searches = 1000 * (round + 1);
    fakes::FakeServer platform;
    platform.on("POST", "/token",
                {{200,
                  json{{"access_token", "ya29.fake"}, {"expires_in", 3599}}.dump(),
                  {{"Content-Type", "application/json"}}}});
    platform.on("POST", std::string(kPlannerPath), {planner_answer(searches)});
    HostSession host(data_.path(), runtime_.path(), platform.base_url(),
                     {"--credential-store", "keyring", "--google-ads-token-url",
                      platform.url("/token"), "--google-ads-api-base", platform.base_url()});
    ASSERT_TRUE(host.ready());

    ASSERT_EQ(testing::integrity_check(data_.path()), std::vector<std::string>{"ok"});
    if (round == 0) {
      ASSERT_EQ(testing::result_of(host.client(), "popularity.connect",
                                   {{"source", "google_ads_planner"},
                                    {"credentials",
                                     {{"source", "google_ads_planner"},
                                      {"developerToken", "dev-token-1"},
                                      {"customerId", "123-456-7890"},
                                      {"refreshToken", "refresh-1"},
                                      {"oauthClientId", "client-1"},
                                      {"oauthClientSecret", "secret-1"}}}}),
                nullptr);
    } else {
      const json job = testing::job_when_idle(host.client(), interrupted);
      ASSERT_EQ(job["status"], "done") << job.dump();
      ++resumed;
      const json board = testing::result_of(host.client(), "get_board", {{"projectId", "1"}});
      int cells = 0;
      for (const json& section : board["sections"]) {
        for (const json& row : section["rows"]) {
          for (const std::string& country : kPopularityMarkets) {
            EXPECT_EQ(row["cells"][country]["popularity"]["raw"], searches)
                << row["label"] << " " << country;
            ++cells;
          }
        }
      }
      EXPECT_EQ(cells, 4);
    }
    if (round == kPopularityRounds) {
      EXPECT_TRUE(host.stop());
      break;
    }

    // The round's kill comes while the job waits for its first or its
    // second market.
    const std::size_t held_at = 1 + static_cast<std::size_t>(round) % kPopularityMarkets.size();
    const std::size_t asked = count_path(platform, kPlannerPath);
    std::vector<fakes::Reply> replies(held_at - 1, planner_answer(searches));
    replies.push_back(planner_answer(searches, kHeld));
    platform.on("POST", std::string(kPlannerPath), replies);
    ASSERT_EQ(testing::result_of(host.client(), "popularity.fetch", {{"projectId", "1"}}), nullptr);
    interrupted = testing::newest_job(host.client(), "popularity");
    ASSERT_FALSE(interrupted.empty());
    ASSERT_TRUE(eventually([&] { return count_path(platform, kPlannerPath) >= asked + held_at; }));
    host.kill();
  }
  EXPECT_EQ(resumed, kPopularityRounds);
  std::printf("crash test: %d kills during a popularity fetch, %d fetches run again to their end\n",
              kPopularityRounds, resumed);
}

}  // namespace
}  // namespace engine_host
