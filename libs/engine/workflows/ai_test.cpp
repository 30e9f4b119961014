#include "engine/workflows/ai_test.h"

#include <optional>
#include <stop_token>
#include <utility>

#include "engine/ai/ai_runner.h"
#include "engine/settings/settings_storage.h"
#include "quor-core/try.h"

namespace engine::workflows {

std::expected<void, ApiError> test_ai_provider(const Engine& engine, quor_core::AiProviderId id) {
  const settings::Settings current = TRY(settings::load_app_settings(engine.db()));
  const std::shared_ptr<const ai::AiProvider> tested = engine.ai_providers()(id, current);
  // No job owns the test, so nothing cancels it; the test bounds itself.
  const std::stop_source never_stopped;
  const ai::ConnectivityReport report = tested->test(engine.clock(), never_stopped.get_token());
  engine.ai_latencies().record(id, report.latency_ms);
  // The status view shows the new latency whatever the outcome.
  emit_project_changed(engine, std::nullopt);
  if (report.ok) return {};
  if (report.problem) {
    // The kind says which problem it is (not installed, not signed in, …), so
    // the page words it for the set-up it is shown in.
    ApiError failed(ErrorCode::AiError, report.problem->message, ErrorAction::SetupAi);
    failed.ai_kind = report.problem->kind;
    return std::unexpected(std::move(failed));
  }
  return std::unexpected(ApiError(ErrorCode::AiError, "the test answer was wrong"));
}

}  // namespace engine::workflows
