/*
 * Maps each vocabulary enum to and from its stored text through tables indexed by the enum's
 * numeric value, so each table's order must match its enum's numbering. Reading back scans a table
 * for an exact match and casts the index to the enum. Store field lists come from fixed arrays,
 * and labels come from a switch.
 */
#include "quor-core/vocab.h"

#include <algorithm>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

// Compares whole texts, case-sensitively, and turns index i into the enumerator whose value is i.
// For example, "drop" sits at index 3 and gives Verdict::Drop, while "Drop" or an unknown text
// gives nothing.
template <typename E, std::size_t N>
std::optional<E> from_table(const std::array<std::string_view, N>& texts, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (texts[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

// Index 0 is Apple and index 1 is Google, the values the Store enum declares.
constexpr std::array<std::string_view, 2> kStoreTexts = {"apple", "google"};
constexpr std::array<std::string_view, 6> kFieldTexts = {
    "title", "subtitle", "keywords", "short_description", "description", "promotional_text"};
// Verdict declares no values, so it counts from 0 in declaration order, and this list must keep
// that same order.
constexpr std::array<std::string_view, 9> kVerdictTexts = {"unchecked", "unknown",     "replace",
                                                           "drop",      "winning",     "climb",
                                                           "consider",  "opportunity", "tough"};
constexpr std::array<std::string_view, 3> kSourceTexts = {"apple_ads", "google_ads_planner",
                                                          "imported"};

// PromotionalText comes before Description here, unlike the enum's order. This is the order
// store_listing_fields hands out.
constexpr std::array<ListingField, 5> kAppleFields = {
    ListingField::Title, ListingField::Subtitle, ListingField::Keywords,
    ListingField::PromotionalText, ListingField::Description};
constexpr std::array<ListingField, 3> kGoogleFields = {
    ListingField::Title, ListingField::ShortDescription, ListingField::Description};

}  // namespace

std::string_view to_text(Store store) {
  return kStoreTexts[static_cast<std::size_t>(store)];
}
std::optional<Store> store_from_text(std::string_view text) {
  return from_table<Store>(kStoreTexts, text);
}
std::string_view store_display_name(Store store) {
  // Any value other than Apple is named "Google".
  return store == Store::Apple ? "Apple" : "Google";
}

std::optional<std::string> normalize_country_code(std::string_view text) {
  // The input is trimmed before it is lower-cased and checked, so " DE " gives "de". "USA" fails
  // on length, and "é" is two UTF-8 bytes but not two ASCII letters, so it is refused too.
  std::string code = ascii_lower(utf8::trim_white_space(text));
  if (code.size() != 2 || !std::ranges::all_of(code, is_ascii_letter)) return std::nullopt;
  return code;
}

std::string_view to_text(ListingField field) {
  return kFieldTexts[static_cast<std::size_t>(field)];
}
std::optional<ListingField> listing_field_from_text(std::string_view text) {
  return from_table<ListingField>(kFieldTexts, text);
}

std::span<const ListingField> store_listing_fields(Store store) {
  // The span views a static array, so it stays valid for the whole program.
  if (store == Store::Apple) return kAppleFields;
  return kGoogleFields;
}

std::string_view listing_field_label(ListingField field, Store store) {
  const bool apple = store == Store::Apple;
  switch (field) {
    // Only Title and Description differ between the two stores; the other labels are shared.
    case ListingField::Title:
      return apple ? "Name" : "Title";
    case ListingField::Subtitle:
      return "Subtitle";
    case ListingField::Keywords:
      return "Keyword field";
    case ListingField::ShortDescription:
      return "Short description";
    case ListingField::Description:
      return apple ? "Description" : "Full description";
    case ListingField::PromotionalText:
      return "Promotional text";
  }
  return to_text(field);
}

std::string_view to_text(Verdict verdict) {
  return kVerdictTexts[static_cast<std::size_t>(verdict)];
}
std::optional<Verdict> verdict_from_text(std::string_view text) {
  return from_table<Verdict>(kVerdictTexts, text);
}

std::string_view to_text(PopularitySource source) {
  return kSourceTexts[static_cast<std::size_t>(source)];
}
std::optional<PopularitySource> popularity_source_from_text(std::string_view text) {
  return from_table<PopularitySource>(kSourceTexts, text);
}

}  // namespace quor_core
