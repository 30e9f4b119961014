#include "ai/tasks/run.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "ai/structured/complete.h"
#include "ai/structured/parse.h"
#include "quor-core/log.h"

namespace ai::tasks {

AiError decode_error(std::string_view message, AiProviderId provider) {
  return AiError(fmt::format("decode: {}", message), provider, AiErrorKind::InvalidOutput);
}

AiError problems_error(std::span<const std::string> problems, AiProviderId provider) {
  return AiError(fmt::format("{}", fmt::join(problems, "; ")), provider,
                 AiErrorKind::InvalidOutput);
}

std::expected<TaskRun, AiError> TaskRun::start(const AiRunner& runner, const AiCallScope& scope,
                                               std::string system, std::string prompt,
                                               nlohmann::json schema) {
  CompletionRequest request{
      .system = std::move(system),
      .prompt = std::move(prompt),
      .schema = std::make_shared<const nlohmann::json>(std::move(schema)),
      .model = scope.model,
      .effort = scope.effort,
  };
  if (scope.timeout) request.timeout = *scope.timeout;
  // The slot is held through both completions, so a repair never queues
  // a second time.
  std::optional<AiPermit> permit = runner.pool->acquire(scope.priority, scope.token);
  if (!permit)
    return std::unexpected(AiError("cancelled", runner.provider->id(), AiErrorKind::Cancelled));
  return TaskRun(std::move(*permit), runner.provider, scope.token, std::move(request));
}

TaskRun::TaskRun(AiPermit permit, std::shared_ptr<const AiProvider> provider, std::stop_token token,
                 CompletionRequest request)
    : permit_(std::move(permit)),
      provider_object_(std::move(provider)),
      provider_(provider_object_->id()),
      token_(std::move(token)),
      request_(std::move(request)) {}

std::expected<nlohmann::json, AiError> TaskRun::first_answer() const {
  return structured::complete_structured(*provider_object_, request_, token_);
}

std::expected<nlohmann::json, AiError> TaskRun::repair(
    const nlohmann::json& answer, std::span<const std::string> problems) const {
  quor_core::log::debug("ai::structured", "domain check failed, asking for repair",
                        {{"provider", std::string(to_text(provider_))},
                         {"problems", fmt::format("{}", fmt::join(problems, "; "))}});
  const CompletionRequest repair =
      request_.with_repair(structured::answer_object_for_repair(answer), problems);
  return structured::complete_structured(*provider_object_, repair, token_);
}

AiError TaskRun::problems_remain(std::span<const std::string> problems) const {
  return problems_error(problems, provider_);
}

}  // namespace ai::tasks
