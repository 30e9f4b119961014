#pragma once

// What a user typed to name an app: an App Store link or bare numeric id,
// a Google Play link or bare package name. Pure; safe on any thread.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/api_error.h"
#include "quor-core/vocab.h"

namespace engine {

struct StoreLink {
  std::string app_id;  // digits (App Store) or a package name (Google Play)
  // The country the link points at, lower case: an App Store link's
  // two-letter first path segment, a Play link's "gl" value (not checked
  // further). Absent for a bare id or package name.
  std::optional<std::string> country;

  friend bool operator==(const StoreLink&, const StoreLink&) = default;
};

// Every failure is invalid_input without a hint: "invalid input: '<text>':
// <reason>" for the App Store, "not a Google Play app URL: <text as typed>"
// for Google Play.
std::expected<StoreLink, ApiError> parse_store_link(quor_core::Store store, std::string_view text);

}  // namespace engine
