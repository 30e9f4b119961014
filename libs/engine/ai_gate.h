#pragma once

// Whether AI work can start. No AI provider can be set up in this build
// yet, so every check answers that none is; the AI runner replaces these.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/api_error.h"
#include "engine/asset_bundle.h"
#include "engine/engine.h"
#include "quor-core/choices.h"
#include "quor-core/markets.h"
#include "storage/repos/projects.h"

namespace engine {

// The check made before an AI job is queued or an AI project created:
// ai_not_configured "No AI provider is set up. Choose one in Settings › AI."
// with the hint setup_ai when no runner can be built.
std::expected<void, ApiError> check_ai_runner(const Engine& engine, const AssetBundle& bundle,
                                              std::optional<quor_core::AiProviderId> provider);

// One translated search phrase of a keyword label in a country.
struct LocalizedPhrase {
  std::string country;
  std::string keyword;  // the label it translates
  std::string phrase;
};

// Search phrases of the labels in the markets, where an AI provider is set
// up; none (and no error) where it is not.
std::expected<std::vector<LocalizedPhrase>, ApiError> localize_keywords(
    const Engine& engine, const storage::repos::Project& project,
    std::span<const quor_core::MarketInfo* const> markets, std::span<const std::string> labels);

}  // namespace engine
