#pragma once

// The results of a keyword's newest search page as the term view lists
// them: each app's card, how well it answers the phrase, whether it is the
// project's own app, and where the phrase's words occur in its name and
// subtitle.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/term.h"
#include "quor-core/app_summary.h"
#include "quor-core/text/generic_words.h"
#include "quor-core/text/highlight.h"

namespace engine::views {

using api::TermResult;
using api::to_value;

// The first 50 entries of the page's card list, each matched against the
// phrase's words that are not `generic`. An app is the project's own when
// its id equals the project's store app id; a project without one has
// none.
std::vector<TermResult> build_term_results(std::string_view phrase,
                                           const std::optional<std::string>& store_app_id,
                                           std::span<const quor_core::AppSummary> top,
                                           const quor_core::GenericWords& generic);

}  // namespace engine::views
