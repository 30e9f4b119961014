/*
 * Builds the copy writer's brief from the listing the user has settled on. That is the chosen
 * option's listing when its id is among the options, otherwise the document's current listing.
 * Only the four short fields are kept.
 */
#include "engine/workflows/optimizer/listing_context.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace engine::workflows::optimizer {

std::string listing_context_lines(const OptimizerDoc& doc) {
  using quor_core::ListingField;
  static constexpr std::array kShortFields = {ListingField::Title, ListingField::Subtitle,
                                              ListingField::Keywords,
                                              ListingField::ShortDescription};
  const OptimizerState& state = doc.state;
  const quor_core::Listing* listing = &state.current;
  if (state.chosen_option_id) {
    const auto chosen =
        std::ranges::find(state.options, *state.chosen_option_id, &ListingOption::id);
    // A chosen id that matches no option leaves the current listing in use; it is not an error.
    if (chosen != state.options.end()) listing = &chosen->listing;
  }
  std::string lines;
  for (const auto& [field, text] : quor_core::listing_field_pairs(*listing)) {
    if (std::ranges::find(kShortFields, field) == kShortFields.end()) continue;
    if (!lines.empty()) lines += '\n';
    lines += fmt::format("{}: {}", quor_core::to_text(field), text);
  }
  return lines;
}

}  // namespace engine::workflows::optimizer
