/*
 * Plans and performs the detail completion of Play search cards. search_page fetches the cards,
 * records all ids and merges cached details through plan_card_details without sending details
 * requests. merge_play_card_details later re-plans the same cards against the cache, then fetches
 * the still-missing pages one by one and merges each result. Both rely on select_cards_for_details
 * to decide which cards need details or text, and on merge_card_details for how fields combine.
 */
#include "store-google/serp.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

#include "quor-core/log.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/fold.h"
#include "quor-core/text/matching.h"
#include "quor-core/try.h"

namespace store_google {
namespace {

// Cards that need details whether or not they match the phrase.
constexpr std::size_t kAlwaysDetailed = 10;

std::uint32_t saturating_u32(std::size_t n) {
  // Clamps to the largest 32-bit value instead of wrapping.
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

template <typename Value>
const Value* find_in(const std::unordered_map<std::string, Value>& map, const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

bool stops_merge(const PlayError& error) {
  const netkit::HttpError* http = error.http();
  // Only throttling or cancellation aborts a merge; other errors such as NotFound let it continue.
  return http != nullptr && (http->kind == netkit::HttpError::Kind::Throttled ||
                             http->kind == netkit::HttpError::Kind::Cancelled);
}

}  // namespace

std::vector<CardNeeds> select_cards_for_details(std::string_view phrase,
                                                std::span<const quor_core::AppSummary> cards,
                                                std::size_t limit,
                                                const quor_core::GenericWords& generic) {
  const quor_core::FoldedKeyword keyword = quor_core::fold_keyword(phrase, generic);
  // Cards at or past the limit keep the default {false, false}.
  std::vector<CardNeeds> needs(cards.size());
  for (std::size_t i = 0; i < std::min(limit, cards.size()); ++i) {
    const float score = quor_core::match_app(keyword, cards[i]);
    // With limit 30: card 4 scoring 0 gets {true, false}; card 15 scoring 0.5 gets {true, true};
    // card 15 scoring 1 gets {true, false}; card 15 scoring 0 gets {false, false}.
    needs[i] = {i < kAlwaysDetailed || score > 0, score > 0 && score < 1.0f};
  }
  return needs;
}

DetailsPlan plan_card_details(const PlayConfig& config, PlayCache& cache, std::string_view phrase,
                              std::span<const quor_core::AppSummary> cards,
                              std::string_view language) {
  const std::size_t limit = config.details_limit;
  const std::vector<CardNeeds> needs =
      select_cards_for_details(phrase, cards, limit, config.generic_words);
  std::vector<std::string> packages;
  // Only cards before the limit are looked up, so later cards find nothing unless they share an id
  // with an earlier one.
  for (const auto& card : cards.first(std::min(limit, cards.size()))) packages.push_back(card.id);
  const auto details = cache.lookup_details(packages);
  const auto texts = cache.lookup_fresh(packages, language);

  DetailsPlan plan;
  std::uint32_t cached = 0;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const CachedDetails* d = find_in(details, cards[i].id);
    const CachedText* t = find_in(texts, cards[i].id);
    const CardNeeds need = needs[i];
    if (need.details || need.text) {
      // A card counts as cached only when everything it needs is present; one missing piece sends
      // the whole card to to_fetch.
      const bool missing = (need.details && d == nullptr) || (need.text && t == nullptr);
      if (missing) {
        plan.to_fetch.push_back(i);
      } else {
        ++cached;
      }
    }
    // Every card is merged, including those queued for fetching, so partial cache data still
    // shows.
    plan.cards.push_back(merge_card_details(cards[i], d, t));
  }
  plan.stats = {0, cached, saturating_u32(plan.to_fetch.size())};
  return plan;
}

quor_core::AppSummary merge_card_details(quor_core::AppSummary card, const CachedDetails* details,
                                         const CachedText* text) {
  if (details != nullptr) {
    if (details->installs) card.installs = details->installs;
    if (details->developer) card.developer = details->developer;
    if (details->icon_url) card.icon_url = details->icon_url;
    // Genre only fills a gap; the other fields are replaced whenever details holds them.
    if (!card.genre) card.genre = details->genre;
    if (details->rating) card.rating = details->rating;
    // The larger rating count wins, so a smaller cached count never lowers the card's.
    card.rating_count = std::max(card.rating_count, details->rating_count);
    card.store = quor_core::Store::Google;
  }
  if (text != nullptr && text->short_description) card.subtitle = text->short_description;
  return card;
}

std::expected<quor_core::SerpPage, PlayError> GooglePlayClient::search_page(
    const quor_core::MarketInfo& market, std::string_view phrase, std::stop_token stop) const {
  const std::string_view language = market.search_language;
  auto cards = TRY(search(phrase, market.country, language, stop));
  quor_core::SerpPage page;
  page.checked_at = http_.clock()->now();
  page.store = quor_core::Store::Google;
  page.country = market.country;
  page.phrase = std::string(phrase);
  for (const auto& card : cards) page.result_ids.push_back(card.id);
  // Only cached data is merged here; plan.to_fetch is dropped, and fetching waits for
  // merge_play_card_details.
  DetailsPlan plan = plan_card_details(config_, *cache_, phrase, cards, language);
  page.top = std::move(plan.cards);
  page.details = plan.stats;
  return page;
}

std::expected<quor_core::SerpPage, PlayError> merge_play_card_details(
    const GooglePlayClient& client, const quor_core::SerpPage& page, std::string_view language,
    std::stop_token stop) {
  DetailsPlan plan =
      plan_card_details(client.config(), client.cache(), page.phrase, page.top, language);
  std::vector<quor_core::AppSummary>& cards = plan.cards;
  std::uint32_t fetched = 0;
  for (const std::size_t i : plan.to_fetch) {
    // Counted before the request, so failed fetches are counted too.
    ++fetched;
    // Copied because cards[i] is moved into the merge below.
    const std::string package = cards[i].id;
    auto details = client.fetch_details(package, page.country, language, stop);
    if (details) {
      const quor_core::TimePoint now = client.http().clock()->now();
      const CachedDetails d = cached_details_of(package, *details, now);
      const CachedText t = cached_text_of(package, *details, language, now);
      cards[i] = merge_card_details(std::move(cards[i]), &d, &t);
    } else if (stops_merge(details.error())) {
      // Returning here drops the details already merged for earlier cards.
      return std::unexpected(std::move(details).error());
    } else {
      quor_core::log::warn("store_google::client", "keeping SERP card; details fetch failed",
                           {{"package", package}, {"error", details.error().message()}});
    }
  }
  quor_core::SerpPage merged = page;
  merged.top = std::move(cards);
  // Nothing is left pending after this pass, whether or not each fetch succeeded.
  merged.details = {fetched, plan.stats.cached, 0};
  client.detail_counts().add(plan.stats.cached, fetched);
  return merged;
}

}  // namespace store_google
