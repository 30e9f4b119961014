/*
 * Builds the ai::AiRunner a job uses: it checks that the bundle has every required prompt
 * template, loads the app settings, picks the named or configured provider and, with fallback on,
 * appends the other providers that are set up or installed. All of them go into one ProviderChain
 * next to the engine's AI pool and the bundle's prompts. configured_ai_runner and
 * check_ai_configured wrap build_ai_runner, keeping only the runner or only the error.
 */
#include "engine/ai/ai_runner.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

#include "ai/chain.h"
#include "engine/settings/settings_storage.h"
#include "quor-core/log.h"
#include "quor-core/try.h"

namespace engine {
namespace {

std::vector<std::string_view> missing_template_keys(const AssetBundle& bundle) {
  std::vector<std::string_view> missing;
  for (std::string_view key : ai::prompt::required_template_keys()) {
    // A bundle with no prompts at all lists every required key as missing.
    if (!bundle.prompts || !bundle.prompts->contains(key)) missing.push_back(key);
  }
  return missing;
}

}  // namespace

ApiError ai_not_configured_error() {
  return ApiError(ErrorCode::AiNotConfigured,
                  "No AI provider is set up. Choose one in Settings › AI.", ErrorAction::SetupAi);
}

std::expected<ai::AiRunner, ApiError> build_ai_runner(
    const Engine& engine, const AssetBundle& bundle,
    std::optional<quor_core::AiProviderId> provider) {
  // The template check runs before the settings are read, so a broken installation is reported as
  // Internal whatever the settings hold.
  if (const auto missing = missing_template_keys(bundle); !missing.empty()) {
    quor_core::log::warn("engine::engine", "asset bundle lacks prompt templates",
                         {{"missing", fmt::format("{}", fmt::join(missing, ", "))}});
    return std::unexpected(ApiError(ErrorCode::Internal,
                                    "The AI prompt templates are missing from this installation."));
  }
  const settings::Settings settings = TRY(settings::load_app_settings(engine.db()));
  const std::optional<quor_core::AiProviderId> named = provider ? provider : settings.ai_provider;
  if (!named) return std::unexpected(ai_not_configured_error());
  const ai::AiProviderId chosen = *named;

  const AiProviderMaker& make = engine.ai_providers();
  // The chosen provider goes first, so the chain tries it before any fallback.
  std::vector<std::shared_ptr<const ai::AiProvider>> providers = {make(chosen, settings)};
  if (settings.ai_fallback) {
    // The user's brief and listing go to a fallback only when the user set
    // it up or its program is installed: not to whatever answers on the
    // model server's port.
    for (ai::AiProviderId id : ai::kAiProviderIds) {
      // When an explicit provider overrides the settings, the settings' own provider still counts
      // as set up and joins as a fallback.
      const bool set_up = settings.ai_provider == id;
      // Skipping the chosen id keeps it out of the chain twice; the order of kAiProviderIds sets
      // the fallback order.
      if (id != chosen && (set_up || engine.ai_installed()(id))) {
        providers.push_back(make(id, settings));
      }
    }
  }
  return ai::AiRunner{.provider = std::make_shared<const ai::ProviderChain>(std::move(providers)),
                      .pool = engine.ai_pool(),
                      .pack = bundle.prompts};
}

std::optional<ai::AiRunner> configured_ai_runner(const Engine& engine, const AssetBundle& bundle) {
  // The error is dropped: callers only learn that no runner is available.
  auto runner = build_ai_runner(engine, bundle, std::nullopt);
  if (!runner) return std::nullopt;
  return *std::move(runner);
}

std::expected<void, ApiError> check_ai_configured(const Engine& engine, const AssetBundle& bundle,
                                                  std::optional<quor_core::AiProviderId> provider) {
  // The runner is built and discarded, so the check is exactly build_ai_runner's.
  TRY(build_ai_runner(engine, bundle, provider));
  return {};
}

}  // namespace engine
