/*
 * Tests views::ai_status, which reports one entry per AI provider, in a fixed order, built from
 * scripted provider doubles. Each entry covers installed copies and which one is active, sign-in,
 * readiness, models, chosen model, latency, setup steps and an error text. The bridge's ai_status
 * command is checked against its declared JSON shape. Dispatching an AiTest is checked to record
 * the measured latency, map its outcome to an ApiError and broadcast state changes.
 */
#include "engine/views/ai_status.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ipc/command_methods.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/scripted_ai_provider.h"

namespace engine {
namespace {

using AgentId = ai::AiProviderId;
using testing::EngineTest;
using testing::ScriptedAiProviders;

class AiStatusTest : public EngineTest {
 protected:
  // The override is set before open_engine, so the engine opens with the scripted providers.
  AiStatusTest() {
    ai_providers_override_ = agents_.maker();
    open_engine();
  }

  std::vector<views::AiProviderStatus> report() {
    auto statuses = views::ai_status(*engine_);
    // On failure the test is marked failed and an empty report is returned, so later checks fail
    // rather than read an error.
    EXPECT_TRUE(statuses) << statuses.error().message;
    return statuses ? *statuses : std::vector<views::AiProviderStatus>{};
  }

  // Indexes the report by the id's enum value, so it relies on entries arriving in enum order; at
  // throws if the report is short.
  views::AiProviderStatus entry(AgentId id) { return report().at(static_cast<std::size_t>(id)); }

  ScriptedAiProviders agents_;
};

TEST_F(AiStatusTest, NothingInstalledStillReportsEveryProviderWithItsSteps) {
  const auto statuses = report();
  // Four providers, each with three setup steps, none done, and an error text saying what is
  // missing.
  ASSERT_EQ(statuses.size(), 4u);
  const std::pair<AgentId, const char*> expected[] = {
      {AgentId::ClaudeCode, "Claude Code isn't installed on this computer."},
      {AgentId::Codex, "Codex isn't installed on this computer."},
      {AgentId::OpenCode, "OpenCode isn't installed on this computer."},
      {AgentId::Ollama, "Ollama isn't installed or isn't running."}};
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    const auto& status = statuses[i];
    EXPECT_EQ(status.id, expected[i].first);
    EXPECT_FALSE(status.installed);
    EXPECT_FALSE(status.signed_in);
    EXPECT_FALSE(status.ready);
    EXPECT_TRUE(status.models.empty());
    EXPECT_EQ(status.model, std::nullopt);
    EXPECT_EQ(status.latency_ms, std::nullopt);
    EXPECT_EQ(status.error, expected[i].second);
    ASSERT_EQ(status.steps.size(), 3u);
    for (const ai::AiSetupStep& step : status.steps) EXPECT_FALSE(step.done) << step.id;
  }
  // A provider that isn't installed is never asked for its models.
  EXPECT_EQ(agents_[AgentId::Codex].models_calls, 0);
}

TEST_F(AiStatusTest, EachEntryFollowsItsProvidersReadiness) {
  // Selects the second provider with an empty model before its copies and models are scripted.
  ASSERT_TRUE(dispatch(
      api::SettingsSave{api::JsonValue(nlohmann::json{{"aiProvider", "codex"}, {"aiModel", ""}})}));
  // Two copies of Codex; the first is the one in use.
  auto& codex = agents_[AgentId::Codex];
  codex.found = {
      {.path = "/opt/codex/bin/codex",
       .version = "0.9.1",
       .source = ai::AiInstallSource::CommonDir},
      {.path = "/usr/bin/codex", .version = std::nullopt, .source = ai::AiInstallSource::Path}};
  codex.offered =
      std::vector<ai::ModelInfo>{{.id = "gpt-5", .label = "GPT-5"}, {.id = "o3", .label = "o3"}};
  // Installed, not signed in: no model listing.
  auto& claude = agents_[AgentId::ClaudeCode];
  claude.found = {{.path = "/usr/local/bin/claude"}};
  // The sign-in step's command, checked below, comes out as this detail without its leading "run
  // ".
  claude.sign_in = ai::SignInStatus{.detail = "run claude auth login", .signed_in = false};
  // Ready, but its model listing fails.
  auto& opencode = agents_[AgentId::OpenCode];
  opencode.found = {{.path = "/usr/bin/opencode"}};
  // A failing model listing still leaves the provider ready; the entry simply has no models and no
  // model.
  opencode.offered =
      std::unexpected(ai::AiError("down", AgentId::OpenCode, ai::AiErrorKind::Failed));
  // A server answers; of the copies listed only the one with a full path shows.
  agents_[AgentId::Ollama].readiness = ai::ProviderReadiness{
      .installations = {{.path = "ollama"}, {.path = "/usr/bin/ollama"}},
      .sign_in = ai::SignInStatus{.signed_in = true, .method = ai::SignInMethod::LocalServer},
      .ready = true,
      .provider = AgentId::Ollama};

  const auto statuses = report();
  ASSERT_EQ(statuses.size(), 4u);

  const auto& claude_status = statuses[0];
  EXPECT_TRUE(claude_status.installed);
  EXPECT_FALSE(claude_status.signed_in);
  EXPECT_FALSE(claude_status.ready);
  EXPECT_EQ(claude_status.error, "Claude Code isn't signed in.");
  EXPECT_EQ(claude.models_calls, 0);
  EXPECT_EQ(claude_status.steps[0].done, true);
  EXPECT_EQ(claude_status.steps[1].command, "claude auth login");
  EXPECT_FALSE(claude_status.steps[1].done || claude_status.steps[2].done);
  EXPECT_EQ(claude_status.model, std::nullopt);

  const auto& codex_status = statuses[1];
  EXPECT_TRUE(codex_status.ready && codex_status.installed && codex_status.signed_in);
  EXPECT_EQ(codex_status.version, "0.9.1");
  EXPECT_EQ(codex_status.models, (std::vector<std::string>{"gpt-5", "o3"}));
  EXPECT_EQ(codex_status.model, "");  // an empty model stays an empty text
  EXPECT_EQ(codex_status.error, std::nullopt);
  ASSERT_EQ(codex_status.installations.size(), 2u);
  EXPECT_TRUE(codex_status.installations[0].active);
  EXPECT_FALSE(codex_status.installations[1].active);
  EXPECT_TRUE(codex_status.steps[2].done);

  const auto& opencode_status = statuses[2];
  EXPECT_TRUE(opencode_status.ready);
  EXPECT_TRUE(opencode_status.models.empty());
  EXPECT_EQ(opencode_status.model, std::nullopt);

  const auto& ollama_status = statuses[3];
  // The copy given only by a bare name is left out of the installations.
  EXPECT_TRUE(ollama_status.installed);  // no copy chosen, but it is ready
  ASSERT_EQ(ollama_status.installations.size(), 1u);
  EXPECT_EQ(ollama_status.installations[0].path, "/usr/bin/ollama");
  EXPECT_FALSE(ollama_status.installations[0].active);
  EXPECT_EQ(ollama_status.version, std::nullopt);
}

TEST_F(AiStatusTest, TheBridgeCommandAnswersTheReportInItsDeclaredShape) {
  // Only one found copy with a version is scripted, yet the entry comes back signed in and ready,
  // with all three steps done.
  agents_[AgentId::Codex].found = {{.path = "/usr/bin/codex", .version = "1.0"}};
  auto reply = ipc::run_bridge_method(*engine_, "ai_status", nullptr, {});
  ASSERT_TRUE(reply);
  const auto value = nlohmann::json::parse(std::get<JsonText>(*reply).text);
  EXPECT_TRUE(api::matches_declaration("Array<AiProviderStatus>", value)) << value.dump();
  // value[1] is the second provider, by the report's order.
  EXPECT_EQ(value[1], nlohmann::json::parse(R"({
      "id": "codex", "name": "Codex",
      "installations": [{"path": "/usr/bin/codex", "version": "1.0", "source": "path",
                         "active": true}],
      "installed": true, "signedIn": true, "ready": true, "version": "1.0", "models": [],
      "model": null, "latencyMs": null,
      "steps": [{"id": "install", "title": "Install", "command": "npm install -g @openai/codex",
                 "done": true},
                {"id": "sign_in", "title": "Sign in", "command": "codex login", "done": true},
                {"id": "finish", "title": "Finish setup", "command": null, "done": true}],
      "error": null})"));
}

TEST_F(AiStatusTest, ATestRecordsItsLatencyAndAnswersByItsOutcome) {
  struct Case {
    const char* name;
    ai::ConnectivityReport report;
    std::optional<ApiError> error;
    std::size_t broadcasts;
    std::uint32_t latency_ms;
  };
  const ai::AiError not_signed_in("needs login", AgentId::Codex, ai::AiErrorKind::NotSignedIn);
  ApiError signed_out(ErrorCode::AiError, "Codex isn't signed in.", ErrorAction::SetupAi);
  signed_out.ai_kind = ai::AiErrorKind::NotSignedIn;
  // A right answer (" 5 ", trimmed) succeeds with two StateChanged events; a wrong answer or a
  // provider problem fails with one. A problem keeps its kind and setup action in the ApiError.
  // Latency is recorded in every case and clamped to 32 bits: 4'294'967'296 (2^32) is stored as
  // 4'294'967'295.
  const Case cases[] = {
      {"right answer", {.answer = " 5 ", .latency_ms = 1234, .ok = true}, std::nullopt, 2, 1234},
      {"wrong answer",
       {.answer = "6", .latency_ms = 80, .ok = false},
       ApiError(ErrorCode::AiError, "the test answer was wrong"),
       1,
       80},
      {"provider problem, with its kind",
       {.problem = ai::present_problem(not_signed_in), .latency_ms = 7, .ok = false},
       signed_out,
       1,
       7},
      {"beyond 32 bits",
       {.answer = "5", .latency_ms = 4'294'967'296, .ok = true},
       std::nullopt,
       2,
       4'294'967'295},
  };
  // Before any test has run, no latency is known.
  EXPECT_EQ(entry(AgentId::Codex).latency_ms, std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    agents_[AgentId::Codex].report = c.report;
    const auto result = dispatch(api::AiTest{.provider = quor_core::AiProviderId::Codex});
    if (c.error) {
      EXPECT_EQ(result.error(), *c.error);
    } else {
      EXPECT_TRUE(result);
    }
    const auto events = drain_events();
    EXPECT_EQ(events, std::vector<EngineEvent>(c.broadcasts, StateChanged{}));
    EXPECT_EQ(entry(AgentId::Codex).latency_ms, c.latency_ms);
    // A test updates only the provider it ran on.
    EXPECT_EQ(entry(AgentId::ClaudeCode).latency_ms, std::nullopt);
  }
}

}  // namespace
}  // namespace engine
