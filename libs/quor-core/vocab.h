#pragma once

// The store-neutral vocabulary: stores, markets, listing fields, verdicts and
// popularity sources, with their text forms. The text forms are the only
// forms that leave memory (database columns, JSON); reading accepts exactly
// the lower-case texts.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quor_core {

enum class Store : std::uint8_t { Apple = 0, Google = 1 };

inline constexpr std::array<Store, 2> kStores = {Store::Apple, Store::Google};

std::string_view to_text(Store store);
std::optional<Store> store_from_text(std::string_view text);
// "Apple" or "Google": the store as messages and logs name it.
std::string_view store_display_name(Store store);

// A store and a two-letter lower-case country code.
struct Market {
  Store store = Store::Apple;
  std::string country;

  friend bool operator==(const Market&, const Market&) = default;
};

// The country code a Market carries, from a code as people and files write
// it: trimmed of white space and lower-cased; none unless that leaves two
// ASCII letters.
std::optional<std::string> normalize_country_code(std::string_view text);

enum class ListingField : std::uint8_t {
  Title = 0,
  Subtitle = 1,
  Keywords = 2,
  ShortDescription = 3,
  Description = 4,
  PromotionalText = 5,
};

inline constexpr std::array<ListingField, 6> kListingFields = {
    ListingField::Title,       ListingField::Subtitle,
    ListingField::Keywords,    ListingField::ShortDescription,
    ListingField::Description, ListingField::PromotionalText};

std::string_view to_text(ListingField field);
std::optional<ListingField> listing_field_from_text(std::string_view text);

// The fields of a store's listing, in the order the system lists them.
std::span<const ListingField> store_listing_fields(Store store);

// A field as the window labels it for the store: "Name", "Keyword field"
// for the App Store; "Title", "Full description" for Google Play.
std::string_view listing_field_label(ListingField field, Store store);

enum class Verdict : std::uint8_t {
  Unchecked,
  Unknown,
  Replace,
  Drop,
  Winning,
  Climb,
  Consider,
  Opportunity,
  Tough,
};

std::string_view to_text(Verdict verdict);
std::optional<Verdict> verdict_from_text(std::string_view text);

enum class PopularitySource : std::uint8_t { AppleAds, GoogleAdsPlanner, Imported };

inline constexpr std::array<PopularitySource, 3> kPopularitySources = {
    PopularitySource::AppleAds, PopularitySource::GoogleAdsPlanner, PopularitySource::Imported};

std::string_view to_text(PopularitySource source);
std::optional<PopularitySource> popularity_source_from_text(std::string_view text);

}  // namespace quor_core
