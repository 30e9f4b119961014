/*
 * Extracts app cards from a Play search page. It picks a data block through choose_data_block with
 * key "ds:4" and has_search_structure, then walks the block's sections in order and skips
 * similar-apps sections. From each remaining section it collects the primary card and then the
 * list cards, keeping the first card per package id.
 */
#include "store-google/search_page.h"

#include <set>
#include <string>

#include "quor-core/try.h"
#include "store-google/app_card.h"
#include "store-google/page_data.h"
#include "store-google/play_link.h"
#include "store-google/positions.h"

namespace store_google {
namespace json = quor_core::json;
using namespace positions;

namespace {

constexpr std::string_view kSearchLabel = "search";
constexpr std::string_view kSimilarApps = "similar_apps";

// D[0][1] is the non-empty list of sections; each section S holds at least
// four elements and S[3] starts with a string.
bool has_search_structure(json::ValueRef data) {
  // At least one section is required, so an empty list fails the structure check.
  const auto sections = array_at(data, {0, 1}, 1);
  if (!sections) return false;
  for (const json::ValueRef section : sections->elements()) {
    const auto head = array_at(section, {3});
    if (!head || !starts_with_string(*head)) return false;
  }
  return true;
}

bool is_similar_apps(json::ValueRef section) {
  const auto tag = text_at(section, {3, 1, 0, 0});
  // A prefix test, so any tag beginning with "similar_apps" is skipped.
  return tag && tag->starts_with(kSimilarApps);
}

// The package the section names for its primary card, S[23][16][3]["12"][0][0].
std::optional<std::string> primary_package(json::ValueRef primary) {
  const auto holder = at(primary, {3});
  const auto named = holder ? member(*holder, "12") : std::nullopt;
  auto package = named ? text_at(*named, {0, 0}) : std::nullopt;
  // A named value that does not look like a package is discarded, letting the caller fall back.
  if (package && looks_like_package_name(*package)) return package;
  return std::nullopt;
}

std::optional<quor_core::AppSummary> primary_card(json::ValueRef section) {
  const auto primary = array_at(section, {23, 16}, 3);
  if (!primary) return std::nullopt;
  // Dereferencing is sound because array_at above guaranteed at least three elements.
  const json::ValueRef app = *at(*primary, {2});
  // Falls back to the package found inside the app value itself when the "12" member gives none.
  const auto package = primary_package(*primary).or_else([&] { return package_of_app(app); });
  if (!package) return std::nullopt;
  auto details = parse_app_card(app, *package);
  if (!details) return std::nullopt;
  return std::move(details->card);
}

std::vector<quor_core::AppSummary> section_cards(json::ValueRef section) {
  std::vector<quor_core::AppSummary> cards;
  if (auto card = primary_card(section)) cards.push_back(*std::move(card));
  const auto list = array_at(section, {22, 0});
  // With no list at S[22][0], only the primary card, if any, is returned.
  if (!list) return cards;
  for (const json::ValueRef item : list->elements()) {
    if (auto card = parse_list_item_card(item)) cards.push_back(*std::move(card));
  }
  return cards;
}

}  // namespace

std::expected<std::vector<quor_core::AppSummary>, PageDataError> parse_play_search_page(
    std::string_view page) {
  const auto blocks = TRY(extract_data_blocks(page, kSearchLabel));
  const json::ValueRef data =
      TRY(choose_data_block(blocks, "ds:4", has_search_structure, kSearchLabel));
  std::vector<quor_core::AppSummary> cards;
  std::set<std::string, std::less<>> seen;
  // Dereferenced without a check, relying on the chosen block passing has_search_structure.
  for (const json::ValueRef section : at(data, {0, 1})->elements()) {
    if (is_similar_apps(section)) continue;
    for (quor_core::AppSummary& card : section_cards(section)) {
      // A package already seen keeps its earlier place: a primary card repeated in a later list is
      // dropped.
      if (seen.insert(card.id).second) cards.push_back(std::move(card));
    }
  }
  return cards;
}

}  // namespace store_google
