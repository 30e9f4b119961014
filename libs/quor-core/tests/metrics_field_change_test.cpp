/*
 * Checks that diff_listing_field returns a FieldChange only when the third argument is present and
 * differs byte for byte from the second. A trailing space therefore counts as a change. An absent
 * third argument gives no change, and so does an empty text that replaces an absent one.
 */
#include "quor-core/metrics/field_change.h"

#include <gtest/gtest.h>

namespace quor_core {
namespace {

TEST(ListingFieldDiff, WantsATextThatDiffersByteForByte) {
  EXPECT_EQ(diff_listing_field(ListingField::Title, "A", std::nullopt), std::nullopt);
  EXPECT_EQ(diff_listing_field(ListingField::Title, std::nullopt, ""), std::nullopt);
  EXPECT_EQ(diff_listing_field(ListingField::Title, "A", "A"), std::nullopt);
  EXPECT_EQ(diff_listing_field(ListingField::Subtitle, "A", "A "),
            (FieldChange{ListingField::Subtitle, "A", "A "}));
  EXPECT_EQ(diff_listing_field(ListingField::Keywords, std::nullopt, "a"),
            (FieldChange{ListingField::Keywords, std::nullopt, "a"}));
}

}  // namespace
}  // namespace quor_core
