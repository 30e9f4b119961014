/*
 * Splits freshly read details into the two storage records, both keyed by the package asked for
 * rather than by card.id.
 */
#include "store-google/cached_details.h"

#include "quor-core/text/ascii.h"

namespace store_google {

CachedDetails cached_details_of(std::string_view package, const PlayAppDetails& details,
                                quor_core::TimePoint now) {
  const quor_core::AppSummary& card = details.card;
  return CachedDetails{card.installs, std::string(package), card.developer,    card.icon_url,
                       card.genre,    card.rating,          card.rating_count, now};
}

CachedText cached_text_of(std::string_view package, const PlayAppDetails& details,
                          std::string_view language, quor_core::TimePoint now) {
  // The language is lower-cased to match the lower-case language that storage reads ask for.
  return CachedText{std::string(package), quor_core::ascii_lower(language), details.card.name,
                    details.short_description, now};
}

}  // namespace store_google
