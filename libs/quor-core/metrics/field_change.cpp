/*
 * Builds the change that publishing one listing field would write, or nothing.
 */
#include "quor-core/metrics/field_change.h"

namespace quor_core {

std::optional<FieldChange> diff_listing_field(ListingField field,
                                              const std::optional<std::string>& current,
                                              const std::optional<std::string>& wanted) {
  // No current text and a wanted "" compare equal, so they give no change.
  if (!wanted || *wanted == current.value_or("")) return std::nullopt;
  return FieldChange{field, current, *wanted};
}

}  // namespace quor_core
