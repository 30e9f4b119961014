/*
 * Turns an iTunes lookup or search JSON body into app cards. The body is read in one step into
 * Root and Item records, whose field tables map JSON keys to members, and a JSON fault there fails
 * the whole answer. Each item then goes through card_of in answer order; items it rejects are
 * skipped silently. card_of moves strings out of its item, so each item is used only once.
 */
#include "store-apple/itunes_results.h"

#include <cstdint>
#include <optional>

#include "quor-core/json/record.h"
#include "quor-core/text/ascii.h"

namespace store_apple {
namespace {

namespace json = quor_core::json;

// Names the source in every Structure error this parser returns.
constexpr std::string_view kContext = "itunes lookup/search";

// Raw fields of one result, each optional so that card_of can test for it.
struct Item {
  std::optional<std::string> wrapper_type;
  std::optional<std::string> kind;
  std::optional<std::uint64_t> track_id;
  std::optional<std::string> track_name;
  std::optional<std::string> artist_name;
  std::optional<std::string> seller_name;
  std::optional<std::string> artwork_url_512;
  std::optional<std::string> artwork_url_100;
  std::optional<std::string> track_view_url;
  std::optional<std::string> primary_genre_name;
  std::optional<float> average_user_rating;
  std::optional<std::uint64_t> user_rating_count;
};

const json::RecordDescriptor& json_record(json::Tag<Item>) {
  static constexpr json::Field kFields[] = {
      json::field<&Item::wrapper_type>("wrapperType"),
      json::field<&Item::kind>("kind"),
      json::field<&Item::track_id>("trackId"),
      json::field<&Item::track_name>("trackName"),
      json::field<&Item::artist_name>("artistName"),
      json::field<&Item::seller_name>("sellerName"),
      json::field<&Item::artwork_url_512>("artworkUrl512"),
      json::field<&Item::artwork_url_100>("artworkUrl100"),
      json::field<&Item::track_view_url>("trackViewUrl"),
      json::field<&Item::primary_genre_name>("primaryGenreName"),
      json::field<&Item::average_user_rating>("averageUserRating"),
      json::field<&Item::user_rating_count>("userRatingCount"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct Item", kFields};
  return kRecord;
}

struct Root {
  std::vector<Item> results;
};

const json::RecordDescriptor& json_record(json::Tag<Root>) {
  static constexpr json::Field kFields[] = {json::field<&Root::results>("results")};
  static constexpr json::RecordDescriptor kRecord{"struct Root", kFields};
  return kRecord;
}

// An absent wrapperType or kind does not exclude an item. kind only has to contain "software"
// somewhere, so any kind containing it passes.
bool is_app(const Item& item) {
  return (!item.wrapper_type || *item.wrapper_type == "software") &&
         (!item.kind || item.kind->find("software") != std::string::npos);
}

// Cuts at the first '?'. With none, find gives npos and substr keeps the whole url.
std::string without_query(const std::string& url) {
  return url.substr(0, url.find('?'));
}

// Takes the item by reference and moves its strings out, leaving it emptied.
std::optional<quor_core::AppSummary> card_of(Item& item) {
  if (!is_app(item) || !item.track_id || !item.track_name) return std::nullopt;
  quor_core::AppSummary app;
  app.store = quor_core::Store::Apple;
  // The numeric id becomes decimal text, e.g. 284882215 gives "284882215".
  app.id = std::to_string(*item.track_id);
  app.name = std::move(*item.track_name);
  // Artist name is preferred and seller name is the fallback; both may be absent.
  app.developer = item.artist_name ? std::move(item.artist_name) : std::move(item.seller_name);
  // The larger artwork is preferred; either one is resized to 128x128 by icon_url_from_artwork.
  const auto& artwork = item.artwork_url_512 ? item.artwork_url_512 : item.artwork_url_100;
  if (artwork) app.icon_url = icon_url_from_artwork(*artwork);
  if (item.track_view_url) app.store_url = without_query(*item.track_view_url);
  app.genre = std::move(item.primary_genre_name);
  app.rating = item.average_user_rating;
  // A missing count reads as 0, while a missing rating stays absent.
  app.rating_count = item.user_rating_count.value_or(0);
  return app;
}

}  // namespace

std::expected<std::vector<quor_core::AppSummary>, AppleStoreError> parse_itunes_results(
    std::string_view body) {
  auto root = json::read_text<Root>(body);
  if (!root) {
    return std::unexpected(
        AppleStoreError::structure(std::string(kContext), root.error().message()));
  }
  std::vector<quor_core::AppSummary> apps;
  for (Item& item : root->results) {
    if (auto app = card_of(item)) apps.push_back(std::move(*app));
  }
  return apps;
}

// Only the last path segment is inspected, and it must be digits, 'x', digits before the first
// "bb.". E.g. ".../a/512x512bb.jpg": the size is "512x512", x is at 3 and both halves are digits,
// so the result is ".../a/128x128bb.jpg". Whatever follows "bb." is kept unchanged.
std::string icon_url_from_artwork(std::string_view artwork_url) {
  const std::size_t slash = artwork_url.rfind('/');
  if (slash == std::string_view::npos) return std::string(artwork_url);
  const std::string_view segment = artwork_url.substr(slash + 1);
  const std::size_t bb = segment.find("bb.");
  if (bb == std::string_view::npos) return std::string(artwork_url);
  const std::string_view size = segment.substr(0, bb);
  const std::size_t x = size.find('x');
  if (x == std::string_view::npos || !quor_core::is_ascii_digits(size.substr(0, x)) ||
      !quor_core::is_ascii_digits(size.substr(x + 1))) {
    return std::string(artwork_url);
  }
  std::string icon(artwork_url.substr(0, slash));
  icon += "/128x128bb.";
  icon += segment.substr(bb + 3);
  return icon;
}

}  // namespace store_apple
