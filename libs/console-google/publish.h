#pragma once

// The listing publish: every given language written to Google Play in one
// edit, committed after the API's own validation, or deleted again when
// nothing differs or anything fails.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console-google/edits.h"
#include "console-google/error.h"
#include "quor-core/metrics/field_change.h"
#include "quor-core/metrics/listing.h"

namespace console_google {

enum class PlayLocaleAction { Created, Updated, Unchanged };

struct PlayLocaleResult {
  std::string locale;                          // trimmed, in the case given
  std::vector<quor_core::FieldChange> fields;  // title, short description, description
  PlayLocaleAction action = PlayLocaleAction::Unchanged;
};

// One changed app-details field; `field` is its JSON key.
struct DetailChange {
  std::string field;
  std::optional<std::string> before;
  std::string after;

  friend bool operator==(const DetailChange&, const DetailChange&) = default;
};

struct PlayPublishReport {
  std::string edit_id;
  std::vector<PlayLocaleResult> locales;  // in input order
  std::vector<DetailChange> details;
  std::vector<std::string> warnings;
  bool committed = false;
  bool sent_for_review = false;
};

// The wanted fields that are present and differ from the current ones (an
// absent current field counting as empty), and the patch holding just them.
std::pair<std::vector<DetailChange>, AppDetails> app_details_changes(const AppDetails& current,
                                                                     const AppDetails& wanted);

// Deletes the edit and wraps `failure` in EditFailed, rolled back when the
// deletion worked.
GoogleConsoleError rollback_play_edit(const PlayClient& client, const PlayEdit& edit,
                                      GoogleConsoleError failure);

// Checks every listing before anything is sent (language code, one listing
// per language, the limits in characters: title 30, short description 80,
// description 4000), then in one edit creates new languages (PUT, all three
// texts needed; a missing description is taken from the default
// language's), patches changed fields of existing ones (PATCH), changes the
// app details when given, and validates and commits with
// changesNotSentForReview unless `send_for_review`. When nothing differs
// the edit is deleted. Any failure once the edit exists deletes it and
// comes back as EditFailed.
std::expected<PlayPublishReport, GoogleConsoleError> publish_play_listing(
    const PlayClient& client, std::string_view package, std::vector<quor_core::Listing> listings,
    const std::optional<AppDetails>& details, bool send_for_review, std::stop_token stop = {});

}  // namespace console_google
