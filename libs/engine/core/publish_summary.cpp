/*
 * Joins the summary's field names with ", "; each name the vocabulary knows is replaced by its
 * label for the summary's store, and any other is kept verbatim.
 */
#include "engine/core/publish_summary.h"

namespace engine {

std::string publish_fields_text(const PublishSummary& summary) {
  std::string text;
  for (const std::string& name : summary.fields) {
    if (!text.empty()) text += ", ";
    const std::optional<quor_core::ListingField> field = quor_core::listing_field_from_text(name);
    text += field ? quor_core::listing_field_label(*field, summary.store) : name;
  }
  return text;
}

}  // namespace engine
