#pragma once

// The answer schemas of the keyword, brainstorm and optimizer tasks. The
// counts are the ones the task settled for the request (already clamped).
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/vocab.h"

namespace ai::tasks {

// from_listing: at most 20 phrase ideas; ideas: 1 to max_ideas.
nlohmann::json keyword_suggestions_schema(std::uint64_t max_ideas);

// title (30 characters), tagline (the subtitle's 30 on the App Store, the
// short description's 80 on Google Play) and 15 to 25 phrase ideas.
nlohmann::json niche_brainstorm_schema(quor_core::Store store);

// 1 to phrase_count phrase ideas.
nlohmann::json scout_schema(std::uint64_t phrase_count);

// Exactly option_count options (a draft of the store's short fields, 1 to
// 20 target phrases, a summary), the index of the recommended one and a
// rationale. option_count is at least 1.
nlohmann::json compose_schema(quor_core::Store store, std::uint64_t option_count);

// The assistant's answer: a reply and at most 12 actions, each with all
// nine members (those its type does not use left empty, option_index -1).
inline constexpr std::uint64_t kMaxAssistantActions = 12;
nlohmann::json assistant_answer_schema();

}  // namespace ai::tasks
