/*
 * Applies a user's edit to the optimizer document's listing copy. merge_copy_text decides each
 * text field separately: keep it, clear it, or check it against the store's fields and the length
 * limit. optimizer_copy_set merges both fields inside edit_optimizer_doc_arg, then the publish
 * flags and the normalized target phrases.
 */
#include "engine/workflows/optimizer/copy_commands.h"

#include <algorithm>

#include "engine/workflows/optimizer/doc_edit.h"
#include "quor-core/text/phrase.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows::optimizer {
namespace {

constexpr std::size_t kMaxTargetPhrases = 8;

std::vector<std::string> normalized_target_phrases(const std::vector<std::string>& requested) {
  std::vector<std::string> phrases;
  for (const std::string& phrase : requested) {
    // The cap counts kept phrases, so empty and duplicate inputs do not use up any of the 8
    // places.
    if (phrases.size() == kMaxTargetPhrases) break;
    std::string normalized = quor_core::normalize_phrase(phrase);
    if (!normalized.empty() && std::ranges::find(phrases, normalized) == phrases.end())
      phrases.push_back(std::move(normalized));
  }
  return phrases;
}

}  // namespace

std::expected<std::optional<std::string>, ApiError> merge_copy_text(
    quor_core::Store store, CopyField field, const std::optional<std::string>& requested,
    const std::optional<std::string>& current) {
  // An absent field keeps the current text; a blank one clears it before the store and length
  // checks, so a field the store lacks can still be cleared.
  if (!requested) return current;
  const std::string_view trimmed = quor_core::utf8::trim_white_space(*requested);
  if (trimmed.empty()) return std::nullopt;
  if (std::ranges::find(store_copy_fields(store), field) == store_copy_fields(store).end())
    return std::unexpected(copy_field_not_in_store(store, field));
  // The length is counted on the untrimmed text, but the trimmed text is what gets stored.
  const std::size_t chars = quor_core::utf8::count_chars(*requested);
  if (chars > copy_field_limit(field))
    return std::unexpected(ApiError::invalid_input(copy_too_long_text(store, field, chars)));
  return std::string(trimmed);
}

std::expected<std::int64_t, ApiError> optimizer_copy_set(const Engine& engine,
                                                         const api::OptimizerCopySet& edit) {
  return edit_optimizer_doc_arg(
      engine, edit.project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        const quor_core::Store store = doc.state.store;
        ListingCopy& copy = doc.state.copy;
        // Needed on its own because an absent promotional text never reaches merge_copy_text's
        // store check, yet the publish flag could still be set.
        if (store == quor_core::Store::Google && edit.publish_promotional_text == true) {
          return std::unexpected(
              ApiError::invalid_input("Google Play listings have no promotional text"));
        }
        // Both fields are merged before either is assigned, so an error in the second leaves the
        // copy unchanged.
        auto description =
            TRY(merge_copy_text(store, CopyField::Description, edit.description, copy.description));
        auto promotional_text = TRY(merge_copy_text(store, CopyField::PromotionalText,
                                                    edit.promotional_text, copy.promotional_text));
        copy.description = std::move(description);
        copy.promotional_text = std::move(promotional_text);
        copy.publish_description = edit.publish_description.value_or(copy.publish_description);
        copy.publish_promotional_text =
            edit.publish_promotional_text.value_or(copy.publish_promotional_text);
        // A given list replaces the stored one whole; an absent list keeps it.
        if (edit.target_phrases)
          copy.target_phrases = normalized_target_phrases(*edit.target_phrases);
        return {};
      });
}

}  // namespace engine::workflows::optimizer
