#pragma once

// The report of a publish, kept in the optimizer document's "lastPublish"
// as the publish step wrote it: what went to App Store Connect (the
// version and one row per locale) or to the Play Console (one row per
// language and the edit's fate). Snake_case keys, every key written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/vocab.h"

namespace engine::workflows::optimizer {

// What a locale's texts underwent; Failed only on the App Store.
enum class PublishAction : std::uint8_t { Created, Updated, Unchanged, Failed };

struct PublishFieldChange {
  quor_core::ListingField field = quor_core::ListingField::Title;
  std::optional<std::string> before;  // none: the field had no text
  std::string after;                  // what was sent
};

// One locale of an App Store publish.
struct PublishChange {
  std::string locale{};
  PublishAction action = PublishAction::Unchanged;
  std::vector<PublishFieldChange> fields{};  // in the console step's order
  std::vector<std::string> notes{};
  std::optional<std::string> error{};  // why the locale failed
};

// What was done to the App Store version that received the texts.
struct VersionAction {
  enum class Kind : std::uint8_t { Reused, Created, Renamed };
  Kind kind = Kind::Reused;
  std::string from{};  // Renamed: the version string it had before
};

struct AppStorePublishReport {
  std::string app_id{};
  std::string platform{};  // "IOS" or "MAC_OS"
  std::string version_id{};
  std::string version_string{};
  VersionAction version_action{};
  std::vector<PublishChange> locales{};
  std::vector<std::string> warnings{};
  // A publish never submits for review; written as false.
};

// One language of a Google Play publish.
struct PlayLocaleChange {
  std::string locale{};
  PublishAction action = PublishAction::Unchanged;  // never Failed
  std::vector<PublishFieldChange> fields{};
};

// A field as the console step names it, before and after.
struct PlayFieldDetail {
  std::string field;
  std::optional<std::string> before;
  std::string after;
};

struct GooglePlayPublishReport {
  std::string package{};
  std::vector<PlayLocaleChange> locales{};
  std::vector<PlayFieldDetail> details{};
  std::vector<std::string> warnings{};
  bool committed = false;        // the console step committed the edit
  bool sent_for_review = false;  // the committed changes went to review
};

nlohmann::json to_value(const AppStorePublishReport& report);
nlohmann::json to_value(const GooglePlayPublishReport& report);

}  // namespace engine::workflows::optimizer
