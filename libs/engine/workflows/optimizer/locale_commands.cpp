/*
 * Applies the user's edits to locale drafts and clears a project's optimizer state. Both edits run
 * as a lambda inside edit_optimizer_doc_arg, which gives the lambda the loaded document. Each
 * lambda looks its targets up first and returns not_found before changing anything. Clearing does
 * not load the document; it deletes the stored state through the storage repo by the parsed
 * project id.
 */
#include "engine/workflows/optimizer/locale_commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/optimizer_state.h"

namespace engine::workflows::optimizer {
namespace {

// A patch field left out changes nothing. A field of only white space resets the value to none, so
// "  " clears a title. Any other text is stored untrimmed, so " Foo " keeps its spaces.
void merge_patch_field(const std::optional<std::string>& patch, std::optional<std::string>& field) {
  if (!patch) return;
  if (quor_core::utf8::trim_white_space(*patch).empty()) {
    field.reset();
  } else {
    field = *patch;
  }
}

// Turns a null lookup into not_found naming the locale, so callers can TRY the result.
std::expected<LocaleDraft*, ApiError> find_draft(OptimizerState& state, std::string_view locale) {
  LocaleDraft* draft = find_locale_draft(state.locales, locale);
  if (!draft) return std::unexpected(ApiError::not_found("locale", locale));
  return draft;
}

}  // namespace

// The listing is taken by value, so a caller can move the draft's listing in and take the merged
// one back. The patch has no locale, so the locale is never touched.
quor_core::Listing merge_listing_patch(const api::ListingPatch& patch, quor_core::Listing listing) {
  merge_patch_field(patch.title, listing.title);
  merge_patch_field(patch.subtitle, listing.subtitle);
  merge_patch_field(patch.keywords, listing.keywords);
  merge_patch_field(patch.short_description, listing.short_description);
  merge_patch_field(patch.description, listing.description);
  merge_patch_field(patch.promotional_text, listing.promotional_text);
  return listing;
}

std::expected<std::int64_t, ApiError> optimizer_locale_set(const Engine& engine,
                                                           std::string_view project_id,
                                                           std::string_view locale,
                                                           const api::ListingPatch& fields) {
  return edit_optimizer_doc_arg(
      engine, project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        LocaleDraft* draft = TRY(find_draft(doc.state, locale));
        draft->listing = merge_listing_patch(fields, std::move(draft->listing));
        // The draft is marked Edited even when the patch carries no fields.
        draft->status = LocaleStatus::Edited;
        return {};
      });
}

std::expected<std::int64_t, ApiError> optimizer_locale_pick(const Engine& engine,
                                                            std::string_view project_id,
                                                            std::string_view locale,
                                                            std::string_view keyword,
                                                            std::string_view phrase) {
  return edit_optimizer_doc_arg(
      engine, project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        LocaleDraft* draft = TRY(find_draft(doc.state, locale));
        // The core phrase is matched ignoring ASCII case, and the first matching group wins.
        const auto group =
            std::ranges::find_if(draft->candidates, [&](const ai::tasks::LocaleCandidates& c) {
              return quor_core::equals_ignoring_ascii_case(c.keyword, keyword);
            });
        if (group == draft->candidates.end())
          return std::unexpected(ApiError::not_found("core phrase", keyword));
        // Checking before the loop matters: if the phrase were unknown, the loop would unpick
        // every candidate and leave the group with no pick.
        if (std::ranges::find(group->options, phrase, &ai::tasks::LocaleCandidate::phrase) ==
            group->options.end())
          return std::unexpected(ApiError::not_found("candidate", phrase));
        // Every candidate whose phrase equals `phrase` exactly is picked, and all the others in
        // the group are unpicked.
        for (ai::tasks::LocaleCandidate& candidate : group->options)
          candidate.picked = candidate.phrase == phrase;
        // The listing was written from the earlier pick and is not rewritten here, so the draft is
        // only flagged stale.
        draft->stale = true;
        return {};
      });
}

std::expected<std::int64_t, ApiError> optimizer_clear(const Engine& engine,
                                                      std::string_view project_id) {
  // The id is parsed before the database is touched, so a malformed id fails without a query.
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::delete_optimizer_state(conn, id);
  }));
  return id;
}

}  // namespace engine::workflows::optimizer
