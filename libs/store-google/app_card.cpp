/*
 * Builds Google Play store cards from positional JSON arrays, reading each field through helpers
 * that return optionals. parse_app_card reads a full app array, which also carries both
 * descriptions. parse_list_item_card reads a list item's shorter array, where fields sit at other
 * positions. Both build the store link from the package they settle on.
 */
#include "store-google/app_card.h"

#include "store-google/play_config.h"
#include "store-google/play_link.h"
#include "store-google/positions.h"
#include "store-google/text.h"

namespace store_google {
namespace json = quor_core::json;
using namespace positions;

namespace {

std::optional<std::string> html_text_at(json::ValueRef app, Path path) {
  auto text = text_at(app, path);
  if (text) text = html_to_text(*text);
  return text;
}

// A non-negative number at A[13][1], else at A[13][0]; else the text at
// A[13][0] read as a count.
std::optional<std::uint64_t> installs_of(json::ValueRef app) {
  // Index 1 is tried before index 0, and a negative or non-number value is passed over. For
  // example, A[13] = ["x", -1] falls through to the text at A[13][0].
  for (const std::size_t index : {std::size_t{1}, std::size_t{0}}) {
    const auto value = at(app, {13, index});
    if (value && value->kind() == json::Kind::kNumber && value->as_f64() >= 0) {
      return count_of(*value);
    }
  }
  const auto text = text_at(app, {13, 0});
  return text ? parse_count_text(*text) : std::nullopt;
}

}  // namespace

std::string play_store_url(std::string_view package) {
  return std::string(kPlayWebOrigin) + "/store/apps/details?id=" + std::string(package);
}

std::optional<std::string> package_of_app(json::ValueRef app) {
  // The Play link is consulted only when A[77][0] holds no text, and a link that does not parse
  // gives nothing.
  if (auto package = text_at(app, {77, 0})) return package;
  const auto link_text = text_at(app, {41, 0, 2});
  if (!link_text) return std::nullopt;
  auto link = parse_play_link(*link_text);
  if (!link) return std::nullopt;
  return std::move(link->package);
}

std::expected<PlayAppDetails, PageDataError> parse_app_card(json::ValueRef app,
                                                            std::string_view fallback_package) {
  auto name = text_at(app, {0, 0});
  // The name is the only field whose absence fails the card.
  if (!name) return std::unexpected(PageDataError::MissingField{"title", "details"});
  PlayAppDetails details;
  details.short_description = html_text_at(app, {73, 0, 1});
  details.description = html_text_at(app, {72, 0, 1});

  quor_core::AppSummary& card = details.card;
  card.store = quor_core::Store::Google;
  card.id = package_of_app(app).value_or(std::string(fallback_package));
  card.name = *std::move(name);
  // The subtitle is a copy of the short description.
  card.subtitle = details.short_description;
  card.developer = text_at(app, {68, 0});
  card.icon_url = text_at(app, {95, 0, 3, 2});
  // The link is built from card.id, set above, so it follows the page's own package when present
  // and the fallback otherwise.
  card.store_url = play_store_url(card.id);
  card.genre = text_at(app, {79, 0, 0, 0});
  card.rating = float_at(app, {51, 0, 1});
  // An absent rating count reads as 0.
  card.rating_count = count_at(app, {51, 2, 1}).value_or(0);
  card.installs = installs_of(app);
  return details;
}

std::optional<quor_core::AppSummary> parse_list_item_card(json::ValueRef item) {
  const auto app = at(item, {0});
  if (!app) return std::nullopt;
  auto package = text_at(*app, {0, 0});
  auto name = text_at(*app, {3});
  // The package must be text at [0][0] that passes looks_like_package_name; otherwise the item is
  // skipped rather than given a bad link.
  if (!package || !looks_like_package_name(*package) || !name) return std::nullopt;

  quor_core::AppSummary card;
  card.store = quor_core::Store::Google;
  // The link is built before the package is moved out on the next line.
  card.store_url = play_store_url(*package);
  card.id = *std::move(package);
  card.name = *std::move(name);
  card.developer = text_at(*app, {14});
  card.icon_url = text_at(*app, {1, 3, 2});
  card.genre = text_at(*app, {5});
  card.rating = float_at(*app, {4, 1});
  // Installs stay empty when [15] has no text or when parse_count_text reads no count from it.
  if (const auto installs = text_at(*app, {15})) card.installs = parse_count_text(*installs);
  return card;
}

}  // namespace store_google
