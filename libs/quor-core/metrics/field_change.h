#pragma once

// One listing field a publish writes, with what the console held before.
// Both consoles' publishes report their changes in this form.
#include <optional>
#include <string>

#include "quor-core/vocab.h"

namespace quor_core {

struct FieldChange {
  ListingField field = ListingField::Title;
  std::optional<std::string> before;  // none: the console held no text
  std::string after;

  friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

// The change that brings `current` to `wanted`: none when nothing is
// wanted, or when `wanted` equals `current` byte for byte (no current text
// counting as the empty text). Nothing is trimmed or case-folded.
std::optional<FieldChange> diff_listing_field(ListingField field,
                                              const std::optional<std::string>& current,
                                              const std::optional<std::string>& wanted);

}  // namespace quor_core
