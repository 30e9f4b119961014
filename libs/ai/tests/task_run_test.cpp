/*
 * Tests run_task_with_repair against a scripted FakeProvider and a real AiPool. The fixture builds
 * a runner with no pack and asks for an object whose integer "n" lies in [-1000, 1000]. Its reader
 * records the pool's in-use count each time it runs, turns n above 100 into a decode error, and
 * lists a problem for a negative n and another for n below -10. The tests check which settings
 * reach the request, how many requests are sent, the repair prompt, which error is returned and
 * whether the slot is given back.
 */
#include "ai/tasks/run.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/schema/builders.h"
#include "libs/ai/tests/fake_provider.h"

namespace ai::tasks {
namespace {

using nlohmann::json;
using testing::FakeProvider;
using testing::text_answer;

// The record of a made-up task: a number that must not be negative, and
// that the reader cannot take above 100.
struct Count {
  std::int64_t n = 0;
};

class TaskRunTest : public ::testing::Test {
 protected:
  // Starts every test with an empty script; each test then scripts the answers it needs.
  TaskRunTest() { provider_->script({}); }

  std::expected<Count, AiError> run(const AiCallScope& scope) {
    const AiRunner runner{.provider = provider_, .pool = pool_, .pack = nullptr};
    return run_task_with_repair(
        runner, scope, "system", "prompt",
        schema::object_schema({{"n", schema::integer_schema(-1000, 1000)}}),
        [this](const json& answer,
               AiProviderId provider) -> std::expected<TaskReading<Count>, AiError> {
          // The slot is held whenever the reader runs.
          slots_seen_.push_back(pool_->stats().in_use);
          const std::int64_t n = answer.at("n").get<std::int64_t>();
          // The runner returns this with "decode: " in front of the message and the InvalidOutput
          // kind, as AnUnreadableRepairEndsWithTheDecodeError expects.
          if (n > 100) return std::unexpected(decode_error("n is out of range", provider));
          TaskReading<Count> reading{.record = {n}, .problems = {}};
          if (n < 0) reading.problems.push_back(fmt::format("\"{}\" is negative", n));
          // For -20 both problems apply, and the final error joins them with "; ".
          if (n < -10) reading.problems.push_back(fmt::format("\"{}\" is far too low", n));
          return reading;
        });
  }

  // A default scope on the fixture's stop source, so a test can stop the run by calling
  // request_stop beforehand.
  std::expected<Count, AiError> run() { return run(AiCallScope(stop_.get_token())); }

  std::shared_ptr<FakeProvider> provider_ = std::make_shared<FakeProvider>(AiProviderId::Codex);
  std::shared_ptr<AiPool> pool_ = AiPool::create();
  std::stop_source stop_;
  // One entry per time the reader runs, so its size also counts the answers that were read.
  std::vector<unsigned> slots_seen_;
};

TEST_F(TaskRunTest, AGoodFirstAnswerSendsOneRequestWithTheScopesSettings) {
  provider_->script({text_answer(R"({"n": 7})")});
  AiCallScope scope(stop_.get_token());
  scope.model = "m";
  scope.effort = "high";
  scope.timeout = std::chrono::seconds(30);

  auto count = run(scope);

  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(count->n, 7);
  ASSERT_EQ(provider_->requests().size(), 1u);
  const CompletionRequest& request = provider_->requests()[0];
  EXPECT_EQ(request.system, "system");
  EXPECT_EQ(request.prompt, "prompt");
  EXPECT_EQ(request.model, "m");
  EXPECT_EQ(request.effort, "high");
  EXPECT_EQ(request.timeout, std::chrono::seconds(30));
  // One reading, taken while the slot was held; afterwards in_use is back to 0, so the slot was
  // returned.
  EXPECT_EQ(slots_seen_, std::vector<unsigned>{1});
  EXPECT_EQ(pool_->stats().in_use, 0u);
}

TEST_F(TaskRunTest, ANewScopeAsksWithTheDefaultsAtTopPriority) {
  provider_->script({text_answer(R"({"n": 7})")});
  const AiCallScope scope(stop_.get_token());
  EXPECT_EQ(scope.priority, 1);

  ASSERT_TRUE(run(scope));

  const CompletionRequest& request = provider_->requests()[0];
  EXPECT_EQ(request.model, std::nullopt);
  EXPECT_EQ(request.effort, std::nullopt);
  // A fresh scope leaves model and effort unset, and the request gets a 240-second timeout.
  EXPECT_EQ(request.timeout, std::chrono::seconds(240));
}

TEST_F(TaskRunTest, ProblemsAreRepairedOnceQuotingTheAnswer) {
  provider_->script({text_answer(R"({"n": -1})"), text_answer(R"({"n": 3})")});

  auto count = run();

  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(count->n, 3);
  ASSERT_EQ(provider_->requests().size(), 2u);
  // The repair quotes the first answer re-serialised compactly, so {"n": -1} appears as {"n":-1},
  // followed by the reader's problem list.
  EXPECT_EQ(provider_->requests()[1].prompt,
            CompletionRequest{.prompt = "prompt"}
                .with_repair(R"({"n":-1})", std::vector<std::string>{"\"-1\" is negative"})
                .prompt);
  EXPECT_EQ(slots_seen_, (std::vector<unsigned>{1, 1}));
}

TEST_F(TaskRunTest, ProblemsLeftAfterTheRepairAreTheError) {
  provider_->script({text_answer(R"({"n": -1})"), text_answer(R"({"n": -20})")});

  auto count = run();

  ASSERT_FALSE(count);
  EXPECT_EQ(count.error(), AiError("\"-20\" is negative; \"-20\" is far too low",
                                   AiProviderId::Codex, AiErrorKind::InvalidOutput));
  EXPECT_EQ(provider_->requests().size(), 2u);
  EXPECT_EQ(pool_->stats().in_use, 0u);
}

TEST_F(TaskRunTest, AtMostFourRequestsWhenEveryAnswerNeedsARepair) {
  // The fifth answer, {"n": 5}, is never requested. The run stops after four requests, and the
  // problems of the fourth answer are the error.
  provider_->script({text_answer("no object"), text_answer(R"({"n": -1})"),
                     text_answer("still none"), text_answer(R"({"n": -2})"),
                     text_answer(R"({"n": 5})")});

  auto count = run();

  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().detail(), "\"-2\" is negative");
  EXPECT_EQ(provider_->requests().size(), 4u);
}

TEST_F(TaskRunTest, AnUnreadableRepairEndsWithTheDecodeError) {
  provider_->script({text_answer(R"({"n": -1})"), text_answer(R"({"n": 101})")});

  auto count = run();

  ASSERT_FALSE(count);
  EXPECT_EQ(count.error(),
            AiError("decode: n is out of range", AiProviderId::Codex, AiErrorKind::InvalidOutput));
}

TEST_F(TaskRunTest, AProviderErrorEndsTheRunUnchanged) {
  const AiError limit("slow down", AiProviderId::Codex, AiErrorKind::RateLimited);
  provider_->script({std::unexpected(limit)});

  EXPECT_EQ(run(), std::unexpected(limit));
  EXPECT_EQ(pool_->stats().in_use, 0u);
}

// With capacity 1 held elsewhere, a stopped run returns Cancelled without sending anything. It
// also leaves the waiting count at 0, so it did not remain queued for the slot.
TEST_F(TaskRunTest, AStoppedJobLeavesTheLineForASlotWithoutAsking) {
  pool_->resize(1);
  auto held = pool_->acquire(1, {});
  ASSERT_TRUE(held);
  stop_.request_stop();

  auto count = run();

  ASSERT_FALSE(count);
  EXPECT_EQ(count.error().kind(), AiErrorKind::Cancelled);
  EXPECT_TRUE(provider_->requests().empty());
  EXPECT_EQ(pool_->stats(), (AiPoolStats{.capacity = 1, .in_use = 1, .waiting = 0}));
}

}  // namespace
}  // namespace ai::tasks
