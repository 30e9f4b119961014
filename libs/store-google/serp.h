#pragma once

// A Play search result page, its leading cards
// completed with details while sending as few details requests as possible:
// every card among the first ten, and later ones (up to the details limit)
// that match the phrase at all. Details and texts come from the PlayCache
// when fresh, else from details pages fetched one after the other.
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "quor-core/app_summary.h"
#include "quor-core/serp_page.h"
#include "store-google/cached_details.h"
#include "store-google/client.h"
#include "store-google/play_cache.h"
#include "store-google/play_error.h"

namespace store_google {

struct CardNeeds {
  bool details = false;
  bool text = false;  // the card matches the phrase only partly

  friend bool operator==(const CardNeeds&, const CardNeeds&) = default;
};

struct DetailsPlan {
  std::vector<quor_core::AppSummary> cards;  // every card, merged with what the caches hold
  std::vector<std::size_t> to_fetch;         // indexes of the cards to fetch, ascending
  quor_core::DetailStats stats;              // fetched 0, pending = to_fetch's length
};

// What each card needs: cards before `limit` need details when among the
// first ten or when they match the phrase (its words that are not
// `generic`), and their text too when the match is partial; later cards
// need nothing.
std::vector<CardNeeds> select_cards_for_details(std::string_view phrase,
                                                std::span<const quor_core::AppSummary> cards,
                                                std::size_t limit,
                                                const quor_core::GenericWords& generic);

// The cards merged with the caches, and which still need a details page,
// as the configuration's limit and generic words select them.
DetailsPlan plan_card_details(const PlayConfig& config, PlayCache& cache, std::string_view phrase,
                              std::span<const quor_core::AppSummary> cards,
                              std::string_view language);

// The card completed with cached details and text.
quor_core::AppSummary merge_card_details(quor_core::AppSummary card, const CachedDetails* details,
                                         const CachedText* text);

// `page` with the details its plan still needs, fetched one after the
// other in `language`. A throttled (or cancelled) request ends the call with
// its error; any other failure is logged and leaves its card as the caches
// had it.
std::expected<quor_core::SerpPage, PlayError> merge_play_card_details(
    const GooglePlayClient& client, const quor_core::SerpPage& page, std::string_view language,
    std::stop_token stop = {});

}  // namespace store_google
