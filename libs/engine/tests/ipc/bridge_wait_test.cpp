/*
 * Checks the bridge's wait method end to end: how the time-out is read from request params, that
 * an empty queue answers idle at once while a queued job keeps it busy, and that a subscribed
 * client sees a check job's progress notes and gets an idle reply once the job is done. The client
 * writes JSON requests and reads replies and notifications from one shared stream, so the last
 * test sorts lines by their id. Jobs only run once a pump is started with a workflow; without one
 * they stay queued.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ipc/request.h"
#include "engine/ipc/wait_idle.h"
#include "engine/jobs/job_pump.h"
#include "libs/engine/tests/bridge_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

using BridgeWait = BridgeTest;

// A check that reports its one step and succeeds.
std::expected<void, ApiError> quick_check(const jobs::JobCtx& ctx, const jobs::JobTask&,
                                          const AssetBundle&) {
  // TRY returns early with the error if the first report fails, so the closing 1-of-1 report is
  // sent only after the 0-of-1 report succeeded.
  TRY(ctx.report_progress(0, 1, "checking"));
  return ctx.report_progress(1, 1, std::nullopt);
}

TEST(BridgeWaitTimeout, OnlyANonNegativeIntegerCountsAndTenMinutesAtMost) {
  struct Case {
    std::string params;
    milliseconds timeout;
  };
  // Only a plain non-negative JSON integer is taken. 5000000 ms is above the cap and is clamped to
  // it. A string, a negative, a fraction, the exponent form 1e3 (though it equals 1000), null, a
  // missing key or non-object params all fall back to the default.
  const std::vector<Case> cases = {
      {R"({"timeoutMs":0})", milliseconds(0)},
      {R"({"timeoutMs":2500})", milliseconds(2500)},
      {R"({"timeoutMs":5000000})", ipc::kMaxWaitTimeout},
      {R"({"timeoutMs":"10"})", ipc::kDefaultWaitTimeout},
      {R"({"timeoutMs":-1})", ipc::kDefaultWaitTimeout},
      {R"({"timeoutMs":1.5})", ipc::kDefaultWaitTimeout},
      {R"({"timeoutMs":1e3})", ipc::kDefaultWaitTimeout},
      {R"({"timeoutMs":null})", ipc::kDefaultWaitTimeout},
      {R"({})", ipc::kDefaultWaitTimeout},
      {R"([1000])", ipc::kDefaultWaitTimeout},
  };
  for (const Case& c : cases) {
    // The params are spliced into raw request text, so each case goes through the same parsing as
    // a real client line.
    auto request = ipc::read_request(R"({"method":"wait","params":)" + c.params + "}");
    ASSERT_TRUE(request) << c.params;
    EXPECT_EQ(ipc::wait_timeout(request->params.get()), c.timeout) << c.params;
  }
}

TEST_F(BridgeWait, AnEmptyQueueIsIdleAndAQueuedJobKeepsItBusy) {
  const auto [project, keyword] = add_project_with_keyword("1", "photo editor");
  auto client = connect_authenticated();
  EXPECT_EQ(client->call("wait", {{"timeoutMs", 0}})["result"],
            json({{"idle", true}, {"jobs", json::array()}}));

  // No pump runs here: the job stays queued.
  ASSERT_EQ(client->call("check.run", {{"projectId", std::to_string(project)}})["result"], nullptr);
  // With a time-out of 0 the reply comes at once, and a busy queue lists its jobs with their
  // status.
  const json busy = client->call("wait", {{"timeoutMs", 0}})["result"];
  EXPECT_EQ(busy["idle"], false);
  ASSERT_EQ(busy["jobs"].size(), 1u);
  EXPECT_EQ(busy["jobs"][0]["status"], "queued");
}

TEST_F(BridgeWait, ASubscribedClientFollowsACheckJobAndWaitAnswersIdleOnceItIsDone) {
  const auto [project, keyword] = add_project_with_keyword("1", "photo editor");
  auto pump = jobs::JobPump::start(engine_, quick_check);
  ASSERT_TRUE(pump) << pump.error().message;
  auto client = connect_authenticated();
  ASSERT_TRUE(client->call("subscribe").contains("result"));

  // Notifications and replies share the stream: keep the job's progress
  // notes, and stop at the reply to `id`.
  std::vector<json> statuses;
  // Only progress notifications are kept, each pushing the job's status, so the list records the
  // job's path through its states.
  auto note = [&](const json& line) {
    if (line["params"]["channel"] == "jobs://progress") {
      statuses.push_back(line["params"]["payload"]["status"]);
    }
  };
  auto reply_to = [&](int id) {
    // Lines are read until the one whose id matches, and every other line goes to note; if the
    // stream ends first, an empty json is returned.
    for (json line = client->read_json(); !line.is_null(); line = client->read_json()) {
      if (line.contains("id") && line["id"] == id) return line;
      note(line);
    }
    return json();
  };
  client->send(
      {{"id", 2}, {"method", "check.run"}, {"params", {{"projectId", std::to_string(project)}}}});
  // check.run answers with a null result; the job's queued note may arrive before this reply and
  // is kept by note.
  ASSERT_EQ(reply_to(2)["result"], nullptr);
  // The wait's pauses pass on the fixture's clock, in no time: the longest
  // time-out gives the job the most real time to end.
  client->send(
      {{"id", 3}, {"method", "wait"}, {"params", {{"timeoutMs", ipc::kMaxWaitTimeout.count()}}}});
  const json waited = reply_to(3)["result"];
  EXPECT_EQ(waited["idle"], true);
  ASSERT_EQ(waited["jobs"].size(), 1u);
  EXPECT_EQ(waited["jobs"][0]["kind"], "check");
  EXPECT_EQ(waited["jobs"][0]["status"], "done");

  // The last progress note may follow the reply.
  while (statuses.empty() || statuses.back() != "done") {
    const json line = client->read_json();
    ASSERT_FALSE(line.is_null()) << "no done notification";
    note(line);
  }
  // The first note shows the job queued, and some later note shows it running before the done one.
  EXPECT_EQ(statuses.front(), "queued");
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "running"), statuses.end());
}

}  // namespace
}  // namespace engine::testing
