#pragma once

// The texts of one store listing in one locale. An absent field and a
// present empty field differ: only present fields are measured and linted.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quor-core/vocab.h"

namespace quor_core {

struct Listing {
  std::string locale{};
  std::optional<std::string> title{};
  std::optional<std::string> subtitle{};
  std::optional<std::string> keywords{};
  std::optional<std::string> short_description{};
  std::optional<std::string> description{};
  std::optional<std::string> promotional_text{};

  const std::optional<std::string>& field(ListingField which) const {
    switch (which) {
      case ListingField::Title:
        return title;
      case ListingField::Subtitle:
        return subtitle;
      case ListingField::Keywords:
        return keywords;
      case ListingField::ShortDescription:
        return short_description;
      case ListingField::Description:
        return description;
      case ListingField::PromotionalText:
        return promotional_text;
    }
    return title;
  }

  friend bool operator==(const Listing&, const Listing&) = default;
};

// The texts the listing holds (an empty one included) with their fields, in
// field order; the views point into the listing.
inline std::vector<std::pair<ListingField, std::string_view>> listing_field_pairs(
    const Listing& listing) {
  std::vector<std::pair<ListingField, std::string_view>> pairs;
  for (const ListingField field : kListingFields) {
    if (const std::optional<std::string>& text = listing.field(field))
      pairs.emplace_back(field, *text);
  }
  return pairs;
}

}  // namespace quor_core
