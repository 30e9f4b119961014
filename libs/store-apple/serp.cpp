/*
 * Builds one search result page from a parsed answer. Every card on the page goes into the lookup
 * cache, and the leading ids that lack a card are fetched in a single lookup. Each leading id is
 * then paired with a card from the page or from the lookup, and a lookup error fails the whole
 * page.
 */
#include "store-apple/serp.h"

#include <algorithm>
#include <span>
#include <utility>

#include "quor-core/try.h"

namespace store_apple {

std::expected<quor_core::SerpPage, AppleStoreError> assemble_app_store_serp(
    const AppleStoreClient& client, std::string_view country, AppStoreSearchPage page) {
  for (const auto& [id, card] : page.cards) client.lookup_cache().insert(country, id, card);

  // E.g. 50 ids with a limit of 10 give the first 10; fewer ids than the limit give all of them.
  const std::span<const std::string> leading(
      page.result_ids.data(), std::min(page.result_ids.size(), client.search_card_limit()));
  std::vector<std::string> without_card;
  for (const std::string& id : leading) {
    if (!page.cards.contains(id)) without_card.push_back(id);
  }
  AppsById looked_up;
  for (quor_core::AppSummary& app : TRY(client.lookup(without_card, country))) {
    add_by_id(looked_up, std::move(app));
  }

  quor_core::SerpPage serp;
  serp.store = quor_core::Store::Apple;
  serp.country = std::string(country);
  // An id with no card from either source is left out of top but stays in result_ids. A repeated
  // id yields a repeated card.
  for (const std::string& id : leading) {
    if (const auto card = page.cards.find(id); card != page.cards.end()) {
      serp.top.push_back(card->second);
    } else if (const auto app = looked_up.find(id); app != looked_up.end()) {
      serp.top.push_back(app->second);
    }
  }
  // Moved only after the loop, because leading is a view into this vector.
  serp.result_ids = std::move(page.result_ids);
  return serp;
}

}  // namespace store_apple
