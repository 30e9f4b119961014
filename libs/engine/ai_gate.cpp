/*
 * Answers every request with an empty phrase list and no error, whatever the engine, project,
 * markets or labels it is given.
 */
#include "engine/ai_gate.h"

namespace engine {

std::expected<std::vector<LocalizedPhrase>, ApiError> localize_keywords(
    const Engine&, std::stop_token, const storage::repos::Project&, std::span<const quor_core::MarketInfo* const>,
    std::span<const std::string>) {
  return std::vector<LocalizedPhrase>{};
}

}  // namespace engine
