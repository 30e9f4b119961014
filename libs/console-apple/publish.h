#pragma once

// The listing text of one locale written to App Store Connect: keywords,
// description and promotional text into the App Store version's
// localization of that locale, name (the listing's title) and subtitle into
// the app info's. A localization that exists is updated, one that does not
// is created; only the fields whose text differs are sent, so App Store
// Connect keeps its own values for the others.
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "console-apple/client.h"
#include "console-apple/resources.h"
#include "quor-core/metrics/field_change.h"
#include "quor-core/metrics/listing.h"

namespace console_apple {

// What the caller read before publishing its locales, shared by all of
// them. Localizations one call creates are not added to it.
struct AscPublishContext {
  std::string version_id;  // the editable App Store version
  std::vector<AppInfoLocalization> app_info_localizations;
  std::vector<VersionLocalization> version_localizations;  // of that version
  std::optional<AppInfo> editable_app_info;                // none: no app info may be edited
  std::optional<std::string> primary_locale;               // the app's
};

enum class PublishAction { Created, Updated, Unchanged, Failed };

// The outcome for one locale.
struct PublishChange {
  std::string locale;  // the listing's, trimmed
  PublishAction action = PublishAction::Unchanged;
  // The fields written, version fields first (keywords, description,
  // promotional text), then the app info's (title, subtitle).
  std::vector<quor_core::FieldChange> fields;
  std::vector<std::string> notes;
  // The display texts of what failed, joined by "; ".
  std::optional<std::string> error;
};

// At most two requests, one per kind of localization, the second made
// whatever became of the first. A localization matches the trimmed locale
// ignoring ASCII case only. A locale new to the version without a
// description takes the primary locale's, noted. A failure never ends the
// call: it is recorded, the action is then Failed, and the changes of the
// request that went through stay in `fields`.
PublishChange publish_app_store_listing(const AscClient& client, const AscPublishContext& context,
                                        const quor_core::Listing& listing,
                                        std::stop_token stop = {});

}  // namespace console_apple
