#pragma once

// What an agent's publish would send, shown to the user for approval before
// anything is queued (HostServices::confirm_publish).
#include <optional>
#include <string>
#include <vector>

#include "quor-core/vocab.h"

namespace engine {

struct PublishSummary {
  std::string app_name{};
  std::string app_id{};  // "" when the project has no store app
  quor_core::Store store = quor_core::Store::Apple;
  std::vector<std::string> locales{};    // of each listing to publish, in order
  std::vector<std::string> fields{};     // the listing fields present, each once
  std::optional<std::string> version{};  // trimmed; none when not asked or blank

  friend bool operator==(const PublishSummary&, const PublishSummary&) = default;
};

// The fields as the window labels them for the store, joined by ", ":
// "Name, Subtitle, Keyword field". A name the vocabulary lacks stays as it is.
std::string publish_fields_text(const PublishSummary& summary);

}  // namespace engine
