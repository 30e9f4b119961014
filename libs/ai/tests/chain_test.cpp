/*
 * Tests ProviderChain over three scripted FakeProviders held in order ClaudeCode, Codex, Ollama. A
 * completion moves to the next provider on NotInstalled, RateLimited or NotSignedIn, sends each
 * later provider the prompt without model or effort, and logs "provider unavailable, trying next"
 * once per unavailable provider. TimedOut, Cancelled and Failed stop the chain at once. Every
 * error that comes back names the provider that produced it. Installations, sign-in status and
 * resolution come from the first provider only. test() asks a fixed arithmetic question and
 * reports whether the answer came back.
 */
#include "ai/chain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/ai/tests/fake_provider.h"
#include "tests/fakes/log_capture.h"

namespace ai {
namespace {

using testing::FakeProvider;
using testing::text_answer;

// The error carries no provider, so each expectation that names one shows the chain filling in the
// provider that returned it.
AiError chain_error(AiErrorKind kind) {
  return AiError("detail", std::nullopt, kind);
}

// Each monotonic reading is 250 ms after the one before.
class SteppingClock final : public quor_core::Clock {
 public:
  quor_core::TimePoint now() const override { return {}; }
  // readings_ is post-incremented, so the first call returns 0 ms and the second 250 ms; test()
  // takes one reading before asking and one after, which gives the 250 latency checked below.
  std::chrono::nanoseconds monotonic_now() const override {
    return std::chrono::milliseconds(250) * readings_++;
  }
  // Returns at once and reports that the full sleep took place.
  bool sleep(std::chrono::nanoseconds, std::stop_token) const override { return true; }

 private:
  // Mutable because monotonic_now() is const and must still count its calls.
  mutable std::int64_t readings_ = 0;
};

// Each test gets fresh fakes, while chain() builds a new ProviderChain over the same fakes on
// every call, so recorded requests add up across calls within one test.
class ProviderChainTest : public ::testing::Test {
 protected:
  ProviderChain chain() const { return ProviderChain({claude_, codex_, ollama_}); }

  std::shared_ptr<FakeProvider> claude_ = std::make_shared<FakeProvider>(AiProviderId::ClaudeCode);
  std::shared_ptr<FakeProvider> codex_ = std::make_shared<FakeProvider>(AiProviderId::Codex);
  std::shared_ptr<FakeProvider> ollama_ = std::make_shared<FakeProvider>(AiProviderId::Ollama);
  // Model and effort are set so the test can check that fallbacks drop them and the first provider
  // keeps them.
  CompletionRequest request_{.prompt = "q", .model = "x", .effort = "high"};
};

TEST_F(ProviderChainTest, FallsBackWithoutModelAndEffortWhileProvidersAreUnavailable) {
  fakes::LogCapture log;
  claude_->script({std::unexpected(chain_error(AiErrorKind::NotInstalled))});
  codex_->script({std::unexpected(chain_error(AiErrorKind::RateLimited))});
  ollama_->script({text_answer("fine")});

  auto answer = chain().complete(request_, {});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->text, "fine");
  EXPECT_EQ(claude_->requests().at(0).model, "x");
  EXPECT_EQ(claude_->requests().at(0).effort, "high");
  for (const auto* fallback : {codex_.get(), ollama_.get()}) {
    EXPECT_EQ(fallback->requests().at(0).model, std::nullopt);
    EXPECT_EQ(fallback->requests().at(0).effort, std::nullopt);
    EXPECT_EQ(fallback->requests().at(0).prompt, "q");
  }
  // Two lines appear because the chain only reaches Ollama after Claude Code and Codex both fail.
  const auto lines = log.with_message("provider unavailable, trying next");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(fakes::field(lines[0], "from"), "ClaudeCode");
  // The logged error text must equal message() of an error built with the same provider and kind
  // and an empty detail.
  EXPECT_EQ(fakes::field(lines[0], "error"),
            AiError("", AiProviderId::ClaudeCode, AiErrorKind::NotInstalled).message());
  EXPECT_EQ(fakes::field(lines[1], "from"), "Codex");
}

// When every provider is unavailable, the result is the last one's error, and that final step is
// logged too, which gives three lines.
TEST_F(ProviderChainTest, ReturnsTheLastUnavailableErrorNamingItsProvider) {
  fakes::LogCapture log;
  for (auto* provider : {claude_.get(), codex_.get(), ollama_.get()})
    provider->script({std::unexpected(chain_error(AiErrorKind::NotSignedIn))});
  EXPECT_EQ(chain().complete(request_, {}),
            std::unexpected(AiError("detail", AiProviderId::Ollama, AiErrorKind::NotSignedIn)));
  EXPECT_EQ(log.with_message("provider unavailable, trying next").size(), 3u);
}

TEST_F(ProviderChainTest, StopsAtOtherErrorsNamingTheProviderThatFailed) {
  // The fakes are scripted again on each pass, and Ollama must stay unasked across all three
  // kinds.
  for (AiErrorKind kind : {AiErrorKind::TimedOut, AiErrorKind::Cancelled, AiErrorKind::Failed}) {
    claude_->script({std::unexpected(chain_error(AiErrorKind::RateLimited))});
    codex_->script({std::unexpected(chain_error(kind))});
    ollama_->script({text_answer("never")});
    EXPECT_EQ(chain().complete(request_, {}),
              std::unexpected(AiError("detail", AiProviderId::Codex, kind)));
  }
  EXPECT_TRUE(ollama_->requests().empty());
}

TEST_F(ProviderChainTest, AChainOfOneNamesItsProvider) {
  claude_->script({std::unexpected(chain_error(AiErrorKind::NotInstalled))});
  EXPECT_EQ(
      ProviderChain({claude_}).complete(request_, {}),
      std::unexpected(AiError("detail", AiProviderId::ClaudeCode, AiErrorKind::NotInstalled)));
}

TEST_F(ProviderChainTest, InformationComesFromTheFirstProviderOnly) {
  claude_->set_installations({FoundInstallation{.path = "/opt/claude"}});
  codex_->set_installations({FoundInstallation{.path = "/opt/codex"}});
  const ProviderChain providers = chain();
  EXPECT_EQ(providers.id(), AiProviderId::ClaudeCode);
  ASSERT_EQ(providers.installations().size(), 1u);
  EXPECT_EQ(providers.installations()[0].path, "/opt/claude");
  EXPECT_TRUE(providers.sign_in_status({}));
  EXPECT_EQ(claude_->sign_in_calls(), 1);
  EXPECT_EQ(codex_->sign_in_calls(), 0);
  EXPECT_EQ(providers.resolve_installation({}).provider, AiProviderId::ClaudeCode);
}

TEST_F(ProviderChainTest, TestFallsBackAndJudgesTheAnswer) {
  claude_->script({std::unexpected(chain_error(AiErrorKind::NotInstalled))});
  codex_->script({text_answer(R"({"answer": " 5 "})")});
  const SteppingClock clock;
  const ConnectivityReport report = chain().test(clock, {});
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.answer, " 5 ");
  EXPECT_EQ(report.problem, std::nullopt);
  EXPECT_EQ(report.latency_ms, 250u);  // one reading before the question, one after
  const CompletionRequest& asked = codex_->requests().at(0);
  EXPECT_EQ(asked.prompt, "What is 2 + 3? Put just the number, as digits, in \"answer\".");
  EXPECT_EQ(asked.timeout, std::chrono::seconds(90));
}

// The numeric 5 is scripted twice, so a repeated ask also gets a number; that case ends as
// InvalidOutput with no answer.
TEST_F(ProviderChainTest, TestReportsWrongAnswersAndProblems) {
  struct TestCase {
    std::vector<FakeProvider::Answer> answers;
    std::optional<std::string> answer;
    std::optional<AiErrorKind> problem;
  };
  const std::vector<TestCase> cases = {
      {{text_answer(R"({"answer": "5.0"})")}, "5.0", std::nullopt},
      {{text_answer(R"({"answer": "five"})")}, "five", std::nullopt},
      {{text_answer(R"({"answer": 5})"), text_answer(R"({"answer": 5})")},
       std::nullopt,
       AiErrorKind::InvalidOutput},
      {{std::unexpected(chain_error(AiErrorKind::TimedOut))}, std::nullopt, AiErrorKind::TimedOut},
  };
  for (const TestCase& c : cases) {
    claude_->script(c.answers);
    const ConnectivityReport report =
        ProviderChain({claude_}).test(quor_core::SystemClock::instance(), {});
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.answer, c.answer);
    // Only the kind is compared, since the detail comes from the fake.
    EXPECT_EQ(report.problem ? std::optional(report.problem->kind) : std::nullopt, c.problem);
    if (report.problem) {
      EXPECT_EQ(report.problem->provider, AiProviderId::ClaudeCode);
    }
  }
}

}  // namespace
}  // namespace ai
