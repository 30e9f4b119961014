#include "store-google/serp.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <unordered_map>

#include "quor-core/log.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/fold.h"
#include "quor-core/text/matching.h"
#include "quor-core/try.h"
#include "storage/day.h"

namespace store_google {
namespace {

// Cards that need details whether or not they match the phrase.
constexpr std::size_t kAlwaysDetailed = 10;

std::uint32_t saturating_u32(std::size_t n) {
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
  return http != nullptr && (http->kind == netkit::HttpError::Kind::Throttled ||
                             http->kind == netkit::HttpError::Kind::Cancelled);
}

}  // namespace

std::vector<CardNeeds> select_cards_for_details(std::string_view phrase,
                                                std::span<const quor_core::AppSummary> cards,
                                                std::size_t limit) {
  const quor_core::FoldedKeyword keyword = quor_core::fold_keyword(phrase);
  std::vector<CardNeeds> needs(cards.size());
  for (std::size_t i = 0; i < std::min(limit, cards.size()); ++i) {
    const float score = quor_core::match_app(keyword, cards[i]);
    needs[i] = {i < kAlwaysDetailed || score > 0, score > 0 && score < 1.0f};
  }
  return needs;
}

DetailsPlan plan_card_details(std::size_t limit, PlayCache& cache, std::string_view phrase,
                              std::span<const quor_core::AppSummary> cards,
                              std::string_view language) {
  const std::vector<CardNeeds> needs = select_cards_for_details(phrase, cards, limit);
  std::vector<std::string> packages;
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
      const bool missing = (need.details && d == nullptr) || (need.text && t == nullptr);
      if (missing) {
        plan.to_fetch.push_back(i);
      } else {
        ++cached;
      }
    }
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
    if (!card.genre) card.genre = details->genre;
    if (details->rating) card.rating = details->rating;
    card.rating_count = std::max(card.rating_count, details->rating_count);
    card.store = quor_core::Store::Google;
  }
  if (text != nullptr && text->short_description) card.subtitle = text->short_description;
  return card;
}

std::expected<SerpResult, PlayError> GooglePlayClient::search_serp(std::string_view country,
                                                                   std::string_view language,
                                                                   std::string_view phrase,
                                                                   std::stop_token stop) const {
  const std::string lower_country = quor_core::ascii_lower(country);
  auto cards = TRY(search(phrase, lower_country, language, stop));
  storage::repos::SerpSnapshot snapshot;
  snapshot.checked_at = http_.clock()->now();
  snapshot.day = storage::Day(std::chrono::floor<std::chrono::days>(snapshot.checked_at));
  snapshot.store = quor_core::Store::Google;
  snapshot.country = lower_country;
  snapshot.phrase = std::string(phrase);
  for (const auto& card : cards) snapshot.result_ids.push_back(card.id);
  DetailsPlan plan = plan_card_details(config_.details_limit, *cache_, phrase, cards, language);
  snapshot.top = std::move(plan.cards);
  return SerpResult{std::move(snapshot), plan.stats};
}

std::expected<SerpResult, PlayError> merge_play_card_details(
    const GooglePlayClient& client, const storage::repos::SerpSnapshot& snapshot,
    std::string_view language, std::stop_token stop) {
  DetailsPlan plan = plan_card_details(client.config().details_limit, client.cache(),
                                       snapshot.phrase, snapshot.top, language);
  std::vector<quor_core::AppSummary>& cards = plan.cards;
  std::uint32_t fetched = 0;
  for (const std::size_t i : plan.to_fetch) {
    ++fetched;
    const std::string package = cards[i].id;
    auto details = client.fetch_details(package, snapshot.country, language, stop);
    if (details) {
      const quor_core::TimePoint now = client.http().clock()->now();
      const CachedDetails d = cached_details_of(package, *details, now);
      const CachedText t = cached_text_of(package, *details, language, now);
      cards[i] = merge_card_details(std::move(cards[i]), &d, &t);
    } else if (stops_merge(details.error())) {
      return std::unexpected(std::move(details).error());
    } else {
      quor_core::log::warn("store_google::client", "keeping SERP card; details fetch failed",
                           {{"package", package}, {"error", details.error().message()}});
    }
  }
  storage::repos::SerpSnapshot merged = snapshot;
  merged.top = std::move(cards);
  return SerpResult{std::move(merged), {fetched, plan.stats.cached, 0}};
}

}  // namespace store_google
