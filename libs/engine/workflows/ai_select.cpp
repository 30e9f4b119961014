/*
 * Keeps the stored AI agent path consistent with the chosen provider. discovered_copy resolves a
 * path against the installations found for a provider. checked_pinned_copy applies that check to
 * an incoming settings object before it is saved. select_ai_provider builds a patch for provider,
 * model and path, saves it and applies the saved settings to the running engine. Both read the
 * current settings first to decide whether the stored path carries over.
 */
#include "engine/workflows/ai_select.h"

#include <algorithm>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/discovery.h"
#include "ai/known_installation.h"
#include "engine/ai/ai_runner.h"
#include "engine/settings/settings_storage.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::workflows {
namespace {

// The path counts only if ensure_known_installation matches it among the provider's discovered
// paths, and the found form is returned in place of the given text. A miss becomes an
// invalid-input error carrying the installation error's message.
std::expected<std::string, ApiError> discovered_copy(quor_core::AiProviderId provider,
                                                     std::string_view picked) {
  auto known = ai::ensure_known_installation(picked, ai::find_installation_paths(provider));
  if (!known) return std::unexpected(ApiError::invalid_input(std::string(known.error().kMessage)));
  return *known;
}

// The provider named by the incoming object, else the stored one. A name
// that is not a provider's is left for the save to refuse.
std::optional<quor_core::AiProviderId> provider_after_save(
    const nlohmann::json& incoming, const std::optional<quor_core::AiProviderId>& current) {
  // A missing key keeps the stored provider. A non-string or unknown name gives no provider.
  const auto given = incoming.find("aiProvider");
  if (given == incoming.end()) return current;
  if (!given->is_string()) return std::nullopt;
  const auto& names = quor_core::kAiProviderIdNames;
  const auto name = std::ranges::find(names, given->get_ref<const std::string&>());
  if (name == names.end()) return std::nullopt;
  // The name's index in kAiProviderIdNames is the enum value, so the third name casts to 2.
  return static_cast<quor_core::AiProviderId>(name - names.begin());
}

}  // namespace

std::expected<nlohmann::json, ApiError> checked_pinned_copy(const Engine& engine,
                                                            nlohmann::json incoming) {
  // Anything but an object goes back unchanged, for the save to judge.
  if (!incoming.is_object()) return incoming;
  const settings::Settings current = TRY(settings::load_app_settings(engine.db()));
  const auto provider = provider_after_save(incoming, current.ai_provider);
  const auto pinned = incoming.find("aiBinaryPath");
  // The stored pin carries over when the key is left out or repeats the stored string exactly.
  const bool carried_over =
      pinned == incoming.end() ||
      (pinned->is_string() && current.ai_binary_path == pinned->get_ref<const std::string&>());
  if (carried_over) {
    // The stored pin is a copy of the old provider's agent: after a switch
    // it stays only when it is also a found copy of the new one.
    if (provider != current.ai_provider && current.ai_binary_path) {
      // With no resolvable provider the pin cannot be checked, so it is cleared to null. The empty
      // error text is never shown.
      auto kept = provider ? discovered_copy(*provider, *current.ai_binary_path)
                           : std::unexpected(ApiError::invalid_input(""));
      incoming["aiBinaryPath"] = kept ? nlohmann::json(*std::move(kept)) : nlohmann::json(nullptr);
    }
    return incoming;
  }
  // A non-string value, such as null to clear the pin, passes through unchanged.
  if (!pinned->is_string()) return incoming;
  if (!provider) {
    return std::unexpected(ApiError::invalid_input(std::string(ai::UnknownInstallation::kMessage)));
  }
  *pinned = TRY(discovered_copy(*provider, pinned->get_ref<const std::string&>()));
  return incoming;
}

std::expected<void, ApiError> select_ai_provider(const Engine& engine,
                                                 const api::AiSelect& select) {
  const settings::Settings current = TRY(settings::load_app_settings(engine.db()));
  nlohmann::json binary_path = nullptr;
  const std::string given = select.path.value_or(std::string());
  // A blank or whitespace-only path counts as none given.
  const std::string_view picked = quor_core::utf8::trim_white_space(given);
  if (!picked.empty()) {
    binary_path = TRY(discovered_copy(select.provider, picked));
  } else if (current.ai_provider == select.provider && current.ai_binary_path) {
    binary_path = *current.ai_binary_path;
  }
  const nlohmann::json patch = {
      {"aiProvider", quor_core::kAiProviderIdNames[static_cast<std::size_t>(select.provider)]},
      {"aiModel", select.model ? nlohmann::json(*select.model) : nlohmann::json(nullptr)},
      {"aiBinaryPath", std::move(binary_path)}};
  const settings::Settings saved =
      TRY(settings::settings_save(engine.db(), patch, engine.clock().now()));
  // Runs only after a successful save, with the values as stored.
  engine.apply_runtime_settings(saved);
  return {};
}

}  // namespace engine::workflows
