/*
 * Writes one locale's listing text into its two App Store Connect localizations.
 * publish_app_store_listing compares each field with the localization already read into the
 * context and collects the differences. It hands each non-empty set to write_localization, which
 * builds a JSON:API body and PATCHes or POSTs it. book records each outcome, and the final action
 * is derived from the errors, the created flag and the fields written.
 */
#include "console-apple/publish.h"

#include <algorithm>
#include <span>

#include <nlohmann/json.hpp>

#include "console-apple/paths.h"
#include "console-apple/request.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace console_apple {
namespace {

using quor_core::FieldChange;
using quor_core::ListingField;

// Where one kind of localization lives and what it belongs to.
struct LocalizationKind {
  // Also the collection in the request path and the "type" of the request body.
  std::string_view type;             // of the localization resources
  // The key under "relationships" in the body of a POST.
  std::string_view parent_relation;  // its relationship to the parent
  // The resource type named in that relationship.
  std::string_view parent_type;
};

// Version localizations hang off an App Store version, app info localizations off an app info.
constexpr LocalizationKind kVersionLocalizations{"appStoreVersionLocalizations", "appStoreVersion",
                                                 "appStoreVersions"};
constexpr LocalizationKind kAppInfoLocalizations{"appInfoLocalizations", "appInfo", "appInfos"};

// The API's attribute key for a listing field; the title goes out as "name".
std::string_view attribute_name(ListingField field) {
  switch (field) {
    case ListingField::Title:
      return "name";
    case ListingField::Subtitle:
      return "subtitle";
    case ListingField::Keywords:
      return "keywords";
    case ListingField::Description:
      return "description";
    case ListingField::PromotionalText:
      return "promotionalText";
    case ListingField::ShortDescription:
      break;  // a Google Play field, never sent here
  }
  // Reached from ShortDescription and from any value the switch does not name.
  return "shortDescription";
}

// The first localization whose locale equals the given one ignoring ASCII case, or null when there
// is none.
template <class Localization>
const Localization* matching_locale(std::span<const Localization> localizations,
                                    std::string_view locale) {
  const auto found = std::ranges::find_if(localizations, [locale](const Localization& l) {
    return quor_core::equals_ignoring_ascii_case(l.locale, locale);
  });
  return found == localizations.end() ? nullptr : &*found;
}

void add_change(std::vector<FieldChange>& changes, ListingField field,
                const std::optional<std::string>& current,
                const std::optional<std::string>& wanted) {
  // Only a field that diff_listing_field reports as changed is collected.
  if (auto change = quor_core::diff_listing_field(field, current, wanted)) {
    changes.push_back(*std::move(change));
  }
}

// PATCH of the localization `existing_id`, or POST of a new one of `locale`
// under `parent_id`, with the changed fields; the answer must be one
// localization that reads. Gives whether one was created.
template <class Record>
std::expected<bool, AppleConsoleError> write_localization(
    const AscClient& client, const LocalizationKind& kind, const std::string* existing_id,
    const std::string& parent_id, const std::string& locale,
    const std::vector<FieldChange>& changes,
    std::expected<Record, AppleConsoleError> (*parse)(const nlohmann::json&),
    std::stop_token stop) {
  nlohmann::json attributes = nlohmann::json::object();
  // Each changed field goes out under its API name with its new text.
  for (const FieldChange& change : changes) attributes[attribute_name(change.field)] = change.after;
  nlohmann::json data = {{"type", kind.type}};
  std::string path = "v1/" + std::string(kind.type);
  netkit::HttpMethod method = netkit::HttpMethod::Post;
  // With an id: PATCH to v1/{type}/{id}, with the id in the data. Without one: POST to v1/{type},
  // with the locale attribute and a relationship to the parent.
  if (existing_id != nullptr) {
    // The id is checked before it becomes a path segment.
    TRY(check_asc_resource_id(*existing_id));
    path += "/" + *existing_id;
    method = netkit::HttpMethod::Patch;
    data["id"] = *existing_id;
  } else {
    // The parent id only goes into the body, yet it is checked all the same.
    TRY(check_asc_resource_id(parent_id));
    attributes["locale"] = locale;
    data["relationships"][kind.parent_relation]["data"] = {{"type", kind.parent_type},
                                                           {"id", parent_id}};
  }
  data["attributes"] = std::move(attributes);
  const nlohmann::json body = {{"data", std::move(data)}};
  const std::string url = TRY(join_asc_path(client.base_url(), path));
  nlohmann::json answer = TRY(send_asc_request(client, method, url, &body, std::move(stop)));
  // The record is parsed only to prove that the answer reads; it is then dropped.
  TRY(parse(TRY(single_resource_data(std::move(answer)))));
  // True only for a POST, that is, a created localization.
  return existing_id == nullptr;
}

// Runs one write and books its outcome: the changes and the created flag,
// or the error's text.
template <class Write>
void book(PublishChange& result, std::vector<std::string>& errors, bool& created,
          std::vector<FieldChange> changes, Write&& write) {
  const std::expected<bool, AppleConsoleError> outcome = std::forward<Write>(write)();
  if (!outcome) {
    errors.push_back(outcome.error().message());
    return;
  }
  // Once any write has created a localization, created stays true.
  created = created || *outcome;
  // Fields are kept only when their write succeeded, so a failed write adds nothing to
  // result.fields.
  std::ranges::move(changes, std::back_inserter(result.fields));
}

}  // namespace

PublishChange publish_app_store_listing(const AscClient& client, const AscPublishContext& context,
                                        const quor_core::Listing& listing, std::stop_token stop) {
  PublishChange result;
  // The trimmed locale serves both for matching and as the locale of a new localization.
  result.locale = std::string(quor_core::utf8::trim_white_space(listing.locale));
  std::vector<std::string> errors;
  bool created = false;

  // The version's localization.
  const auto* version =
      matching_locale<VersionLocalization>(context.version_localizations, result.locale);
  std::vector<FieldChange> version_changes;
  // With no localization, the current value is nullopt, so every field the listing sets counts as
  // a change.
  add_change(version_changes, ListingField::Keywords, version ? version->keywords : std::nullopt,
             listing.keywords);
  add_change(version_changes, ListingField::Description,
             version ? version->description : std::nullopt, listing.description);
  add_change(version_changes, ListingField::PromotionalText,
             version ? version->promotional_text : std::nullopt, listing.promotional_text);
  // Only for a new version localization whose listing lacks a description, and only when the
  // primary locale has a version localization with one.
  if (version == nullptr && !listing.description && context.primary_locale) {
    // A new localization needs a description; the primary locale's serves.
    const auto* primary = matching_locale<VersionLocalization>(context.version_localizations,
                                                               *context.primary_locale);
    if (primary != nullptr && primary->description) {
      // Recorded as going from nothing to the primary's text.
      version_changes.push_back({ListingField::Description, std::nullopt, *primary->description});
      result.notes.push_back("description copied from primary locale " + *context.primary_locale);
    }
  }
  if (!version_changes.empty()) {
    // book gets its own copy of the changes; the lambda reads version_changes by reference.
    book(result, errors, created, version_changes, [&] {
      return write_localization(client, kVersionLocalizations, version ? &version->id : nullptr,
                                context.version_id, result.locale, version_changes,
                                &parse_version_localization, stop);
    });
  }

  // The app info's localization.
  const auto* info =
      matching_locale<AppInfoLocalization>(context.app_info_localizations, result.locale);
  std::vector<FieldChange> info_changes;
  add_change(info_changes, ListingField::Title, info ? info->name : std::nullopt, listing.title);
  add_change(info_changes, ListingField::Subtitle, info ? info->subtitle : std::nullopt,
             listing.subtitle);
  if (!info_changes.empty()) {
    // No editable app info: name/subtitle changes become an error, even though the version write
    // above may have succeeded.
    if (!context.editable_app_info) {
      errors.push_back(
          AppleConsoleError(AppleConsoleError::InvalidInput{
                                "name/subtitle are locked: no app info is in an editable state"})
              .message());
    } else if (info == nullptr && !listing.title) {
      result.notes.push_back("name required to add this locale's app info; subtitle skipped");
    } else {
      book(result, errors, created, info_changes, [&] {
        return write_localization(client, kAppInfoLocalizations, info ? &info->id : nullptr,
                                  context.editable_app_info->id, result.locale, info_changes,
                                  &parse_app_info_localization, stop);
      });
    }
  }

  // Any error makes the action Failed, even when some fields were written. Otherwise a creation
  // gives Created and any field written gives Updated; with neither, the action stays Unchanged.
  if (!errors.empty()) {
    result.action = PublishAction::Failed;
    std::string joined;
    // "; " goes only between texts: errors "a" and "b" give "a; b".
    for (const std::string& error : errors) joined += (joined.empty() ? "" : "; ") + error;
    result.error = std::move(joined);
  } else if (created) {
    result.action = PublishAction::Created;
  } else if (!result.fields.empty()) {
    result.action = PublishAction::Updated;
  }
  return result;
}

}  // namespace console_apple
