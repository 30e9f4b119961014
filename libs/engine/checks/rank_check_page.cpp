/*
 * Searches a store once for a rank check. The market is resolved first, so a bad country fails
 * before any request. The store client's page then becomes an unsaved row, paired with the page's
 * request counts.
 */
#include "engine/checks/rank_check_page.h"

#include <utility>

#include "engine/base/args.h"
#include "engine/checks/serp_storage.h"
#include "quor-core/try.h"

namespace engine::checks {

std::expected<FetchedSerp, ApiError> search_store_page(const Engine& engine, quor_core::Store store,
                                                       std::string_view country,
                                                       std::string_view phrase,
                                                       std::stop_token stop) {
  const quor_core::MarketInfo* market = TRY(parse_market_arg(store, country));
  quor_core::SerpPage page = TRY(engine.store_clients().search_page(*market, phrase, stop));
  const CheckStats stats = check_stats(page.details, 1);
  return FetchedSerp{serp_row(std::move(page)), stats};
}

}  // namespace engine::checks
