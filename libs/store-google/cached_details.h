#pragma once

// What the Play client keeps about an app between details pages: the facts
// that do not depend on language, and the texts of one language.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quor-core/time.h"
#include "store-google/app_card.h"

namespace store_google {

struct CachedDetails {
  std::optional<std::uint64_t> installs;
  std::string package;
  std::optional<std::string> developer;
  std::optional<std::string> icon_url;
  std::optional<std::string> genre;
  std::optional<float> rating;
  std::uint64_t rating_count = 0;
  quor_core::TimePoint fetched_at;

  friend bool operator==(const CachedDetails&, const CachedDetails&) = default;
};

struct CachedText {
  std::string package;
  std::string language;  // ASCII lower case
  std::string name;
  std::optional<std::string> short_description;
  quor_core::TimePoint fetched_at;

  friend bool operator==(const CachedText&, const CachedText&) = default;
};

// The two records of a details page just read for `package`, stamped `now`.
CachedDetails cached_details_of(std::string_view package, const PlayAppDetails& details,
                                quor_core::TimePoint now);
CachedText cached_text_of(std::string_view package, const PlayAppDetails& details,
                          std::string_view language, quor_core::TimePoint now);

}  // namespace store_google
