/*
 * Checks a store listing in two ways: texts longer than their field's limit, and words from a list
 * found in chosen fields. Both lints are resumable cursors. Each call to the next-issue method
 * returns one issue and keeps its position in member counters, so repeated calls walk the fields
 * once and then return nothing. A length check reports a field the store lacks before it measures
 * anything. The brand tables give a ListedWordLint its words and fields for a store.
 */
#include "quor-core/metrics/lint.h"

#include <algorithm>
#include <array>

#include "quor-core/text/matching.h"
#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

// Kept apart from the other limits because it is counted either in bytes or in characters,
// depending on the lint.
constexpr std::size_t kKeywordsLimit = 100;

// Each store's list holds the other store's names as well as its own, so naming the rival platform
// is caught too.
constexpr std::array<std::string_view, 13> kAppleBrandTerms = {
    "apple",       "iphone",    "ipad",     "ipados", "ios",     "macos",      "watchos",
    "apple watch", "app store", "imessage", "siri",   "android", "google play"};
constexpr std::array<std::string_view, 8> kGoogleBrandTerms = {
    "google play", "play store", "google", "android", "apple", "iphone", "ios", "app store"};

constexpr std::array<ListingField, 2> kAppleBrandFields = {ListingField::Title,
                                                           ListingField::Subtitle};
constexpr std::array<ListingField, 2> kGoogleBrandFields = {ListingField::Title,
                                                            ListingField::ShortDescription};

}  // namespace

// The trailing 0 is reached only for a value outside the listed enumerators.
std::size_t field_limit(ListingField field) {
  switch (field) {
    case ListingField::Title:
      return 30;
    case ListingField::Subtitle:
      return 30;
    case ListingField::Keywords:
      return kKeywordsLimit;
    case ListingField::ShortDescription:
      return 80;
    case ListingField::Description:
      return 4000;
    case ListingField::PromotionalText:
      return 170;
  }
  return 0;
}

LengthLint::LengthLint(const Listing& listing, std::span<const ListingField> fields,
                       std::span<const ListingField> supported, bool keywords_in_chars)
    : listing_(listing),
      fields_(fields),
      supported_(supported),
      keywords_in_chars_(keywords_in_chars) {}

// keywords_in_chars is true only for Google Play, so App Store keywords are measured in UTF-8
// bytes.
LengthLint LengthLint::for_store(const Listing& listing, Store store) {
  return LengthLint(listing, kListingFields, store_listing_fields(store), store == Store::Google);
}

std::optional<LintIssue> LengthLint::next_length_issue() {
  while (next_field_ < fields_.size()) {
    // The counter moves past the field before it is checked, so a returned issue still lets the
    // next call resume at the following field, giving at most one issue per field.
    const ListingField field = fields_[next_field_++];
    const std::optional<std::string>& text = listing_.field(field);
    if (!text) continue;
    if (auto issue = check(field, *text)) return issue;
  }
  return std::nullopt;
}

std::optional<LintIssue> LengthLint::check(ListingField field, std::string_view text) const {
  // Support is checked first: an unsupported field that is also too long reports NotSupported
  // only.
  if (std::ranges::find(supported_, field) == supported_.end()) return NotSupported{field};
  const bool in_bytes = field == ListingField::Keywords && !keywords_in_chars_;
  // Example: "café" is 5 bytes but 4 characters, so as App Store keywords it counts 5.
  const std::size_t length = in_bytes ? text.size() : utf8::count_chars(text);
  const std::size_t limit = field_limit(field);
  // A length equal to the limit passes; a 31-character title gives TooLong{Title, 30, 31}.
  if (length > limit) return TooLong{field, limit, length};
  return std::nullopt;
}

ListedWordLint::ListedWordLint(const Listing& listing, std::span<const ListingField> fields,
                               std::span<const std::string_view> words)
    : listing_(listing), fields_(fields), words_(words) {}

std::optional<LintIssue> ListedWordLint::next_listed_word_issue() {
  // The field advances, and next_word_ resets to 0, only when the inner loop runs out. A return
  // from inside leaves next_field_ on the same field, so the next call resumes with the following
  // word.
  for (; next_field_ < fields_.size(); ++next_field_, next_word_ = 0) {
    const ListingField field = fields_[next_field_];
    const std::optional<std::string>& text = listing_.field(field);
    if (!text) continue;
    while (next_word_ < words_.size()) {
      const std::string_view word = words_[next_word_++];
      // A word is reported at most once per field, but once in each field that contains it.
      if (text_contains_phrase(*text, word)) return ListedWord{field, std::string(word)};
    }
  }
  return std::nullopt;
}

// Every store other than Apple gets the Google Play tables.
std::span<const std::string_view> brand_terms(Store store) {
  if (store == Store::Apple) return kAppleBrandTerms;
  return kGoogleBrandTerms;
}

std::span<const ListingField> brand_term_fields(Store store) {
  if (store == Store::Apple) return kAppleBrandFields;
  return kGoogleBrandFields;
}

}  // namespace quor_core
