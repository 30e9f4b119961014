#pragma once

// Keyword localisation by AI. The localisation task is not built yet, so
// no phrase is translated.
#include <expected>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/api_error.h"
#include "engine/engine.h"
#include "quor-core/markets.h"
#include "storage/repos/projects.h"

namespace engine {

// One translated search phrase of a keyword label in a country.
struct LocalizedPhrase {
  std::string country;
  std::string keyword;  // the label it translates
  std::string phrase;
};

// Search phrases of the labels in the markets, where an AI provider is set
// up; none (and no error) where it is not.
std::expected<std::vector<LocalizedPhrase>, ApiError> localize_keywords(
    const Engine& engine, std::stop_token stop, const storage::repos::Project& project,
    std::span<const quor_core::MarketInfo* const> markets, std::span<const std::string> labels);

}  // namespace engine
