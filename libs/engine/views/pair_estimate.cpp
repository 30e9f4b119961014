/*
 * Estimates the store requests a rank check would send, pair by pair, from stored data alone.
 * estimate_pairs sends each pair to the Play or App Store estimate. An App Store pair costs
 * kAppStoreSearchRequests unless it is not forced and today's page exists. A Play pair that needs
 * a search counts one page request plus expected details requests. Those come from the cards of
 * the newest stored page, or, with none, from an assumed card count discounted by the cache share.
 * The EstimateTally is shared across calls, so an app or an app-language is counted once, and the
 * order of pairs decides which pair carries it.
 */
#include "engine/views/pair_estimate.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/checks/rank_check_phrase.h"
#include "engine/core/store_clients.h"
#include "quor-core/try.h"
#include "store-google/serp.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;

// A never-searched Play phrase is expected to need details for this many
// result cards.
constexpr double kAssumedCards = 20;
// From the second never-searched phrase of a language on, at least this
// share of those details is expected from the cache.
constexpr double kRepeatLanguageShare = 0.6;

struct PlayPages {
  std::optional<repos::SerpSnapshot> today;
  std::optional<repos::SerpSnapshot> newest;
};

// The '\n' separates the id from the language in the key kept in counted_app_languages.
std::string app_language_key(std::string_view app_id, std::string_view language) {
  std::string key(app_id);
  key += '\n';
  key += language;
  return key;
}

}  // namespace

// For example, with cache_share 0.3 the first phrase in a language needs 20 × 0.7 = 14 details and
// returns 15, counting its page. The next phrase in that language uses max(0.3, 0.6) = 0.6, needs
// 8 and returns 9. The language is recorded after the check, so the first phrase never gets the
// floor.
double estimate_unsearched_play_search(EstimateTally& tally, const std::string& language,
                                       double cache_share) {
  double share = cache_share;
  if (tally.seen_languages.contains(language)) share = std::max(share, kRepeatLanguageShare);
  tally.seen_languages.insert(language);
  const double needed = kAssumedCards * (1 - share);
  tally.assumed_details += kAssumedCards;
  tally.needed_details += needed;
  return 1 + needed;
}

std::expected<PairEstimate, ApiError> estimate_play_pair(const Engine& engine,
                                                         storage::Connection& conn,
                                                         EstimateTally& tally,
                                                         const repos::MarketPhrase& pair,
                                                         bool force, double cache_share) {
  const quor_core::MarketInfo* market =
      TRY(parse_market_arg(quor_core::Store::Google, pair.country));
  const std::string& language = market->search_language;
  const PlayPages pages{
      .today = TRY(from_storage(repos::get_snapshot_for_day(
          conn, quor_core::Store::Google, pair.country, pair.phrase, checks::check_day(engine)))),
      .newest = TRY(from_storage(
          repos::latest_snapshot(conn, quor_core::Store::Google, pair.country, pair.phrase)))};
  // A forced check, or no page for today, means a search. The newest stored page, even an old one,
  // predicts which cards will need details; without any page, the never-searched assumption is
  // used.
  if (force || !pages.today) {
    if (pages.newest) {
      return PairEstimate{
          true, 1 + estimate_play_detail_requests(tally, engine, *pages.newest, language)};
    }
    return PairEstimate{true, estimate_unsearched_play_search(tally, language, cache_share)};
  }
  // When today's page exists and the check is not forced, a check is needed only for cards that
  // lack details. It then costs details requests only, with no page request.
  if (!checks::lacks_details(*pages.today)) return PairEstimate{};
  return PairEstimate{true, estimate_play_detail_requests(tally, engine, *pages.today, language)};
}

std::expected<PairEstimate, ApiError> estimate_app_store_pair(const Engine& engine,
                                                              storage::Connection& conn,
                                                              const repos::MarketPhrase& pair,
                                                              bool force) {
  const auto page = TRY(from_storage(repos::get_snapshot_for_day(
      conn, quor_core::Store::Apple, pair.country, pair.phrase, checks::check_day(engine))));
  // The cost is always kAppStoreSearchRequests; estimate_pairs adds it only when needs_check is
  // true.
  return PairEstimate{force || !page, kAppStoreSearchRequests};
}

double estimate_play_detail_requests(EstimateTally& tally, const Engine& engine,
                                     const repos::SerpSnapshot& page, std::string_view language) {
  const store_google::GooglePlayClient& client = engine.store_clients().google;
  const std::vector<store_google::CardNeeds> needs = store_google::select_cards_for_details(
      page.phrase, page.top, client.config().details_limit, client.config().generic_words);
  std::vector<std::string> ids;
  ids.reserve(page.top.size());
  for (const quor_core::AppSummary& card : page.top) ids.push_back(card.id);
  std::unordered_set<std::string> fresh_details;
  // A card's details are met from this cache by package id, and its text from a lookup by id and
  // language.
  for (const auto& entry : client.cache().fresh_entries(ids)) fresh_details.insert(entry.package);
  const auto fresh_texts = client.cache().lookup_fresh(ids, language);

  double needed = 0;
  for (std::size_t i = 0; i < page.top.size(); ++i) {
    const store_google::CardNeeds need = needs[i];
    // Cards that need neither details nor text are not counted at all. Any other card adds one
    // assumed lookup. It adds one needed request only if a needed part is neither fresh in the
    // cache nor already counted in the tally.
    if (!need.details && !need.text) continue;
    tally.assumed_details += 1;
    const std::string& id = page.top[i].id;
    std::string app_language = app_language_key(id, language);
    const bool details_met =
        !need.details || fresh_details.contains(id) || tally.counted_apps.contains(id);
    const bool text_met = !need.text || fresh_texts.contains(id) ||
                          tally.counted_app_languages.contains(app_language);
    if (details_met && text_met) continue;
    needed += 1;
    // The app and its app-language are both marked, even if only one part was unmet, so later
    // pages showing this card add nothing for it.
    tally.counted_apps.insert(id);
    tally.counted_app_languages.insert(std::move(app_language));
  }
  tally.needed_details += needed;
  return needed;
}

double detail_cache_share(const Engine& engine, quor_core::Store store) {
  if (store != quor_core::Store::Google) return 0.0;
  // The share is read from the Play client's detail counts. The App Store always gets 0.
  return engine.store_clients().google.detail_counts().read().hit_share();
}

std::expected<PairsEstimate, ApiError> estimate_pairs(const Engine& engine,
                                                      storage::Connection& conn,
                                                      EstimateTally& tally, quor_core::Store store,
                                                      std::span<const repos::MarketPhrase> pairs,
                                                      bool force, double cache_share) {
  PairsEstimate out;
  for (const repos::MarketPhrase& pair : pairs) {
    // The first pair that fails returns its error, and the pairs after it are not estimated.
    const PairEstimate estimate =
        store == quor_core::Store::Google
            ? TRY(estimate_play_pair(engine, conn, tally, pair, force, cache_share))
            : TRY(estimate_app_store_pair(engine, conn, pair, force));
    // A pair that needs no check counts as cached, and its requests figure is ignored.
    if (estimate.needs_check) {
      out.requests += estimate.requests;
    } else {
      ++out.cached;
    }
  }
  return out;
}

}  // namespace engine::views
