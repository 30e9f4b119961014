#include "engine/ai_gate.h"

namespace engine {

std::expected<void, ApiError> check_ai_runner(const Engine&, const AssetBundle&,
                                              std::optional<api::AiProviderId>) {
  return std::unexpected(ApiError(ErrorCode::AiNotConfigured,
                                  "No AI provider is set up. Choose one in Settings › AI.",
                                  ErrorAction::SetupAi));
}

std::expected<std::vector<LocalizedPhrase>, ApiError> localize_keywords(
    const Engine&, const storage::repos::Project&, std::span<const quor_core::MarketInfo* const>,
    std::span<const std::string>) {
  return std::vector<LocalizedPhrase>{};
}

}  // namespace engine
