/*
 * Builds what a publish sends from the optimizer document and records what came back. The main
 * listing joins the chosen option's short fields with the long copy flagged for publishing. Ready
 * or edited locale drafts follow it, and has_locale admits each locale once. The other helpers are
 * pure: they summarise listings, resolve requested copy fields against the store's list, and lay a
 * published listing over a stored one. record_publish_outcome then writes the result in one
 * editing transaction.
 */
#include "engine/workflows/optimizer/publish_prep.h"

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/workflows/optimizer/doc_edit.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows::optimizer {
namespace {

using quor_core::utf8::trim_white_space;

// Null both without a choice and when the chosen id names no remaining option; the caller reports
// either as no choice.
const ListingOption* chosen_option(const OptimizerState& state) {
  if (!state.chosen_option_id) return nullptr;
  const auto found = std::ranges::find(state.options, *state.chosen_option_id, &ListingOption::id);
  return found == state.options.end() ? nullptr : &*found;
}

// The copy's text when it is marked for publishing (an empty one counts).
std::optional<std::string> published_copy(bool publish, const std::optional<std::string>& text) {
  return publish ? text : std::nullopt;
}

// Fields not set here stay absent; promotional text is copied only for Apple, so a Google listing
// never carries it even when flagged for publishing.
quor_core::Listing main_listing(const OptimizerState& state, const ListingOption& chosen) {
  quor_core::Listing listing;
  listing.locale = main_locale_or_default(state);
  listing.title = chosen.listing.title;
  listing.subtitle = chosen.listing.subtitle;
  listing.keywords = chosen.listing.keywords;
  listing.short_description = chosen.listing.short_description;
  listing.description = published_copy(state.copy.publish_description, state.copy.description);
  if (state.store == quor_core::Store::Apple) {
    listing.promotional_text =
        published_copy(state.copy.publish_promotional_text, state.copy.promotional_text);
  }
  return listing;
}

// Both sides are trimmed and compared ignoring ASCII case, so " EN-us" matches "en-US".
bool has_locale(std::span<const quor_core::Listing> listings, std::string_view locale) {
  const std::string_view wanted = trim_white_space(locale);
  return std::ranges::any_of(listings, [&](const quor_core::Listing& listing) {
    return quor_core::equals_ignoring_ascii_case(trim_white_space(listing.locale), wanted);
  });
}

}  // namespace

std::expected<std::vector<quor_core::Listing>, ApiError> optimizer_publish_listings(
    const OptimizerDoc& doc) {
  const OptimizerState& state = doc.state;
  const ListingOption* chosen = chosen_option(state);
  if (!chosen) return std::unexpected(ApiError::invalid_input("choose an option first"));
  // The main listing goes in first, so has_locale skips a draft in the main locale; among drafts
  // of one locale the earliest in document order wins.
  std::vector<quor_core::Listing> listings = {main_listing(state, *chosen)};
  for (const LocaleDraft& draft : state.locales) {
    if (draft.status != LocaleStatus::Pending && !has_locale(listings, draft.listing.locale))
      listings.push_back(draft.listing);
  }
  return listings;
}

PublishSummary build_publish_summary(const storage::repos::Project& project,
                                     const std::optional<std::string>& version,
                                     std::span<const quor_core::Listing> listings) {
  PublishSummary summary;
  summary.app_name = project.name;
  // A project without a store app id gets an empty string.
  summary.app_id = project.store_app_id.value_or("");
  summary.store = project.store;
  for (const quor_core::Listing& listing : listings) {
    // Locales are listed as given, with no repeats removed; field names are deduplicated by their
    // text form.
    summary.locales.push_back(listing.locale);
    for (const auto& [field, text] : quor_core::listing_field_pairs(listing)) {
      const std::string name(quor_core::to_text(field));
      if (std::ranges::find(summary.fields, name) == summary.fields.end())
        summary.fields.push_back(name);
    }
  }
  if (version) {
    const std::string_view trimmed = trim_white_space(*version);
    // "  2.1 " becomes "2.1"; a blank version leaves the summary's version unset.
    if (!trimmed.empty()) summary.version = std::string(trimmed);
  }
  return summary;
}

std::expected<std::vector<CopyField>, ApiError> resolve_copy_fields(
    quor_core::Store store, const std::optional<std::vector<CopyField>>& requested) {
  const std::span<const CopyField> offered = store_copy_fields(store);
  if (!requested || requested->empty())
    return std::vector<CopyField>(offered.begin(), offered.end());
  // Every requested field is checked first, so one field the store lacks fails the whole request
  // even beside valid ones.
  for (const CopyField field : *requested) {
    if (std::ranges::find(offered, field) == offered.end())
      return std::unexpected(copy_field_not_in_store(store, field));
  }
  std::vector<CopyField> fields;
  // Iterating the offered list rather than the request gives the store's order and drops repeats:
  // [B, A, A] comes back as [A, B] when the store offers A before B.
  for (const CopyField field : offered) {
    if (std::ranges::find(*requested, field) != requested->end()) fields.push_back(field);
  }
  return fields;
}

quor_core::Listing overlay_listing(const quor_core::Listing& base,
                                   const quor_core::Listing& overlay) {
  // A present overlay text wins even when empty; only an absent one falls back to the base. The
  // locale is always the overlay's.
  const auto pick = [](const std::optional<std::string>& over,
                       const std::optional<std::string>& under) { return over ? over : under; };
  return {.locale = overlay.locale,
          .title = pick(overlay.title, base.title),
          .subtitle = pick(overlay.subtitle, base.subtitle),
          .keywords = pick(overlay.keywords, base.keywords),
          .short_description = pick(overlay.short_description, base.short_description),
          .description = pick(overlay.description, base.description),
          .promotional_text = pick(overlay.promotional_text, base.promotional_text)};
}

std::expected<void, ApiError> record_publish_outcome(const Engine& engine, std::int64_t project_id,
                                                     quor_core::TimePoint published_at,
                                                     std::optional<std::string> version,
                                                     const nlohmann::json& report) {
  return change_optimizer_doc(
      engine, project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        // Stored in RFC 3339 form, cut to whole seconds.
        doc.state.last_published_at = quor_core::rfc3339_seconds(published_at);
        doc.state.last_published_version = version;
        // The report replaces any earlier one and is kept as an untyped JSON value.
        doc.last_publish = api::JsonValue(report);
        return {};
      });
}

}  // namespace engine::workflows::optimizer
