#pragma once

// Listing lint: fields over the store's length limit, fields the store's
// listings do not have, and words that must not appear in a field (platform
// and store names, promotional claims). The optimizer runs these steps and
// words its own messages.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace quor_core {

// The length limit of a field in characters; the App Store measures its
// keywords field in UTF-8 bytes against the same 100.
std::size_t field_limit(ListingField field);

struct TooLong {
  ListingField field;
  std::size_t limit;
  std::size_t length;  // characters, or bytes for App Store keywords

  friend bool operator==(const TooLong&, const TooLong&) = default;
};

// The listing has the field but the store's listings have no such field.
struct NotSupported {
  ListingField field;

  friend bool operator==(const NotSupported&, const NotSupported&) = default;
};

struct ListedWord {
  ListingField field;
  std::string word;

  friend bool operator==(const ListedWord&, const ListedWord&) = default;
};

using LintIssue = std::variant<TooLong, NotSupported, ListedWord>;

// Steps through the length issues of a listing, at most one per field, in
// the order of the fields to check; absent fields are skipped. The listing
// and the spans must outlive the lint.
class LengthLint {
 public:
  LengthLint(const Listing& listing, std::span<const ListingField> fields,
             std::span<const ListingField> supported, bool keywords_in_chars);

  // The optimizer's run: every field against the store's own fields, the
  // keywords field in bytes for the App Store.
  static LengthLint for_store(const Listing& listing, Store store);

  std::optional<LintIssue> next_length_issue();

 private:
  std::optional<LintIssue> check(ListingField field, std::string_view text) const;

  const Listing& listing_;
  std::span<const ListingField> fields_;
  std::span<const ListingField> supported_;
  bool keywords_in_chars_;
  std::size_t next_field_ = 0;
};

// Steps through the words of a list that occur in the fields of a listing
// (by folded phrase comparison), grouped by field and in list order within a
// field. The listing and the spans must outlive the lint.
class ListedWordLint {
 public:
  ListedWordLint(const Listing& listing, std::span<const ListingField> fields,
                 std::span<const std::string_view> words);

  std::optional<LintIssue> next_listed_word_issue();

 private:
  const Listing& listing_;
  std::span<const ListingField> fields_;
  std::span<const std::string_view> words_;
  std::size_t next_field_ = 0;
  std::size_t next_word_ = 0;
};

// Platform and store names that a store refuses in its listings, and the
// fields it searches for them (title and subtitle for the App Store, title
// and short description for Google Play).
std::span<const std::string_view> brand_terms(Store store);
std::span<const ListingField> brand_term_fields(Store store);

// Promotional claims that Google Play refuses in titles. The sign "#1" does
// not survive folding, so it is searched as a plain substring of the title
// and reported after the words.
inline constexpr std::string_view kPromotionalWords[] = {"best", "top",  "free",     "number one",
                                                         "no 1", "sale", "discount", "cheap"};
inline constexpr std::string_view kPromotionalSign = "#1";

}  // namespace quor_core
