/*
 * Tests the Google Play search path against a fake Play server with a recording persistent store.
 * It covers choosing which result cards need details, merging cached details into a card, planning
 * the lookups, and the client's search_page and merge_play_card_details. search_page fills cards
 * only from the caches. merge_play_card_details then fetches what the caches lack and keeps it
 * both in memory and in the store. DetailStats is compared as three counts: fetched, served from
 * the caches, and cards within the limit that were left without details.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/store-google/tests/play_fixture.h"
#include "libs/store-google/tests/play_pages.h"
#include "libs/store-google/tests/recording_storage.h"
#include "quor-core/clock.h"
#include "quor-core/markets.h"
#include "quor-core/serp_page.h"
#include "store-google/serp.h"

namespace store_google {
namespace {

using quor_core::DetailStats;
using testing::App;
using Needs = std::vector<CardNeeds>;

constexpr std::string_view kPhrase = "photo editor";

// A Google Play market of the tables.
const quor_core::MarketInfo& market(std::string_view country) {
  return *quor_core::find_market(quor_core::Store::Google, country);
}

quor_core::AppSummary card(std::string id, std::string name,
                           std::optional<std::string> subtitle = {}) {
  quor_core::AppSummary c;
  c.store = quor_core::Store::Google;
  c.id = std::move(id);
  c.name = std::move(name);
  c.subtitle = std::move(subtitle);
  return c;
}

TEST(SelectCardsForDetailsTest, TheFirstTenAlwaysLaterOnesWhenTheyMatch) {
  std::vector<quor_core::AppSummary> cards;
  for (int i = 0; i < 40; ++i) cards.push_back(card("com.app" + std::to_string(i), "Calculator"));
  cards[0].name = "Photo Editor";
  cards[1].name = "Editor for Photo";
  cards[14].name = "Photo Editor Pro";
  cards[15] = card("com.app15", "Photo Studio", "The editor");
  cards[34].name = "Photo Editor";
  // Uses a limit of 30. Cards 0 to 9 get the first flag whatever their names, and card 10 matches
  // nothing and gets neither flag. Cards 14 and 15 match and get the first flag, while card 34
  // matches but lies past the limit. The second flag is set for card 1, whose words come in
  // another order, and for card 15, whose phrase is split between name and subtitle. It is not set
  // for names that hold the phrase in order. A limit of 0 leaves every card at its default.
  const Needs needs = select_cards_for_details(kPhrase, cards, 30, {});
  EXPECT_EQ(needs[0], (CardNeeds{true, false}));
  EXPECT_EQ(needs[1], (CardNeeds{true, true}));
  EXPECT_EQ(needs[9], (CardNeeds{true, false}));
  EXPECT_EQ(needs[10], (CardNeeds{false, false}));
  EXPECT_EQ(needs[14], (CardNeeds{true, false}));
  EXPECT_EQ(needs[15], (CardNeeds{true, true}));
  EXPECT_EQ(needs[34], (CardNeeds{false, false}));
  EXPECT_EQ(select_cards_for_details(kPhrase, cards, 0, {}), Needs(40));

  // A card that shares only a generic word with the phrase matches nothing.
  cards[20] = card("com.app20", "Photo Lab", "Best Editor");
  EXPECT_EQ(select_cards_for_details(kPhrase, cards, 30, {})[20], (CardNeeds{true, true}));
  const quor_core::GenericWords photo(std::vector<std::string>{"photo"});
  // Marking "photo" as generic turns card 20 from a match needing both flags into no match at all.
  // Since it lies past the first ten, it then gets nothing.
  EXPECT_EQ(select_cards_for_details(kPhrase, cards, 30, photo)[20], (CardNeeds{false, false}));
}

TEST(MergeCardDetailsTest, CachedValuesCompleteTheCard) {
  quor_core::AppSummary c = card("com.a.b", "A", "Search subtitle");
  c.genre = "Tools";
  c.rating_count = 120;
  c.developer = "Old";
  const CachedDetails details{5000, "com.a.b", "Dev", "icon", "Games", 4.5f, 100, {}};
  const CachedText text{"com.a.b", "en", "Name", "Cached subtitle", {}};
  // The card keeps its own genre, rating count and name. It takes the cached developer over its
  // own "Old" and fills the installs, icon and rating it lacked. It also takes the cached subtitle
  // over the search one.
  const quor_core::AppSummary merged = merge_card_details(c, &details, &text);
  EXPECT_EQ(merged.installs, 5000u);
  EXPECT_EQ(merged.developer, "Dev");
  EXPECT_EQ(merged.icon_url, "icon");
  EXPECT_EQ(merged.genre, "Tools");
  EXPECT_EQ(merged.rating, 4.5f);
  EXPECT_EQ(merged.rating_count, 120u);
  EXPECT_EQ(merged.subtitle, "Cached subtitle");
  EXPECT_EQ(merged.name, "A");

  c.genre.reset();
  const CachedText no_subtitle{"com.a.b", "en", "Name", {}, {}};
  // Without a card genre, the cached "Games" fills in. A cached text without a subtitle leaves the
  // search subtitle in place. With neither cache entry, the card comes back unchanged.
  const quor_core::AppSummary second = merge_card_details(c, &details, &no_subtitle);
  EXPECT_EQ(second.genre, "Games");
  EXPECT_EQ(second.subtitle, "Search subtitle");
  EXPECT_EQ(merge_card_details(c, nullptr, nullptr), c);
}

TEST(PlanCardDetailsTest, ALimitOfZeroPlansNothingAndAsksNoStore) {
  auto clock = std::make_shared<quor_core::ManualClock>();
  auto store = std::make_shared<testing::RecordingStorage>();
  PlayCache cache(store, clock, std::chrono::hours(1), 10);
  const std::vector<quor_core::AppSummary> cards = {card("com.a.b", "Photo Editor")};
  PlayConfig config;
  config.details_limit = 0;
  // A details_limit of 0 must return before any lookup: neither storage read runs, and the cards
  // come back as they were.
  const DetailsPlan plan = plan_card_details(config, cache, kPhrase, cards, "en");
  EXPECT_TRUE(plan.to_fetch.empty());
  EXPECT_EQ(plan.stats, (DetailStats{0, 0, 0}));
  EXPECT_EQ(plan.cards, cards);
  EXPECT_TRUE(store->reads.empty());
  EXPECT_TRUE(store->text_reads.empty());
}

// A search page of twelve cards: ten that do not match the phrase, one
// that matches it whole, one that matches it in part; then two that match
// but come after a details limit of 12.
class SearchSerpTest : public testing::PlayServerTest {
 protected:
  // Builds thirteen search cards. Cards 0 to 9 are calculators, cards 10 and 12 hold the phrase in
  // order, and card 11 holds its words reversed. With a details limit of 12, card 12 lies past it.
  // Every details request gets the same page, so each fetched card takes that page's subtitle,
  // developer and rating count but keeps its own name.
  SearchSerpTest() {
    std::vector<App> items;
    for (int i = 0; i < 10; ++i) items.push_back({package(i), "Calculator " + std::to_string(i)});
    items.push_back({package(10), "Photo Editor X"});
    items.push_back({package(11), "Editor for Photo"});
    items.push_back({package(12), "Photo Editor Late"});
    server_.on("GET", "/store/search", {{200, testing::search_page({{{}, items}})}});
    App fetched{"com.details.page", "Details Name"};
    fetched.short_description = "Fetched subtitle";
    fetched.developer = "Fetched Dev";
    fetched.rating_count = 50;
    details_page_ = testing::details_page(fetched);
    server_.on("GET", "/store/apps/details", {{200, details_page_}});
    config_.details_limit = 12;
  }

  static std::string package(int i) { return "com.app.n" + std::to_string(i); }

  // The packages whose details pages were asked for, in order.
  std::vector<std::string> details_asked() const {
    std::vector<std::string> packages;
    for (const auto& request : requests_to("/store/apps/details")) {
      // Skips the query's first three characters and keeps everything up to the first '&'. With no
      // '&', the length wraps and the rest of the query is kept.
      packages.push_back(request.query.substr(3, request.query.find('&') - 3));
    }
    return packages;
  }

  std::vector<std::string> packages(int from, int to) const {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back(package(i));
    return out;
  }

  PlayConfig config_;
  std::string details_page_;
};

TEST_F(SearchSerpTest, FetchesOnlyWhatTheCachesLackAndKeepsItInBothLayers) {
  auto store = std::make_shared<testing::RecordingStorage>();
  const GooglePlayClient client = make_client(config_, store);

  auto page = client.search_page(market("US"), kPhrase);
  ASSERT_TRUE(page) << page.error().message();
  const quor_core::SerpPage& searched = *page;
  EXPECT_EQ(searched.store, quor_core::Store::Google);
  EXPECT_EQ(searched.country, "us");
  EXPECT_EQ(searched.phrase, kPhrase);
  EXPECT_EQ(searched.checked_at, clock_->now());
  // result_ids lists all 13 cards, but with empty caches search_page fetches nothing. The 12 cards
  // within the limit are counted as left without details.
  EXPECT_EQ(searched.result_ids, packages(0, 13));
  EXPECT_EQ(searched.top.size(), 13u);
  EXPECT_EQ(page->details, (DetailStats{0, 0, 12}));
  EXPECT_TRUE(details_asked().empty());
  // market("US") gives the lower-case country "us" on the page and gl=US in the query, with the
  // phrase's space sent as '+'.
  EXPECT_EQ(requests_to("/store/search")[0].query, "q=photo+editor&c=apps&hl=en&gl=US");

  auto merged = merge_play_card_details(client, searched, "en");
  ASSERT_TRUE(merged) << merged.error().message();
  EXPECT_EQ(merged->details, (DetailStats{12, 0, 0}));
  // All 12 cards within the limit are fetched in card order, the calculators included, since the
  // first ten always need details.
  EXPECT_EQ(details_asked(), packages(0, 12));
  const quor_core::AppSummary& completed = merged->top[11];
  EXPECT_EQ(completed.id, package(11));
  EXPECT_EQ(completed.name, "Editor for Photo");
  EXPECT_EQ(completed.subtitle, "Fetched subtitle");
  EXPECT_EQ(completed.developer, "Fetched Dev");
  EXPECT_EQ(completed.rating_count, 50u);
  EXPECT_EQ(merged->top[12].developer, std::nullopt);  // past the limit
  EXPECT_EQ(merged->result_ids, searched.result_ids);

  // Again: everything comes from memory.
  merged = merge_play_card_details(client, searched, "en");
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->details, (DetailStats{0, 12, 0}));
  // In another language only the partly matching card needs its text again.
  merged = merge_play_card_details(client, searched, "de");
  ASSERT_TRUE(merged);
  // Switching to "de" fetches only card 11, the one that needs its text again. The other 11 cards
  // are served from the caches.
  EXPECT_EQ(merged->details, (DetailStats{1, 11, 0}));
  EXPECT_EQ(details_asked().size(), 13u);
  EXPECT_EQ(details_asked().back(), package(11));
  // The client's running counts: 13 cards fetched, 23 served by the caches.
  EXPECT_EQ(client.detail_counts().read().fetched, 13u);
  EXPECT_EQ(client.detail_counts().read().hits, 23u);

  // A new client with empty memory finds everything in the persistent store.
  const GooglePlayClient restarted = make_client(config_, store);
  page = restarted.search_page(market("us"), kPhrase);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->details, (DetailStats{0, 12, 0}));
  EXPECT_EQ(page->top[3].developer, "Fetched Dev");
  merged = merge_play_card_details(restarted, *page, "en");
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->details, (DetailStats{0, 12, 0}));
  EXPECT_EQ(details_asked().size(), 13u);
}

TEST_F(SearchSerpTest, AFailedDetailsPageCostsAWarningAndTheRestGoOn) {
  // The third details request, the one for card 2, gets the 404.
  server_.on("GET", "/store/apps/details",
             {{200, details_page_}, {200, details_page_}, {404}, {200, details_page_}});
  const GooglePlayClient client = make_client(config_);
  auto page = client.search_page(market("us"), kPhrase);
  ASSERT_TRUE(page);
  testing::LogCapture logs;
  auto merged = merge_play_card_details(client, *page, "en");
  ASSERT_TRUE(merged) << merged.error().message();
  // The failed card still counts as fetched and is not asked for again. It stays exactly as
  // searched while later cards are completed.
  EXPECT_EQ(merged->details, (DetailStats{12, 0, 0}));
  EXPECT_EQ(details_asked().size(), 12u);
  const auto warnings = logs.with_message("keeping SERP card; details fetch failed");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].target, "store_google::client");
  EXPECT_EQ(testing::field(warnings[0], "package"), package(2));
  EXPECT_EQ(testing::field(warnings[0], "error"),
            "Google Play has no app or page for " + package(2));
  EXPECT_EQ(merged->top[2], page->top[2]);
  EXPECT_EQ(merged->top[3].developer, "Fetched Dev");
}

TEST_F(SearchSerpTest, AThrottledDetailsPageEndsTheMerge) {
  // The second details request is throttled. The merge stops there with a Throttled error and asks
  // for nothing more, while card 0's fetched page stays cached.
  server_.on("GET", "/store/apps/details", {{200, details_page_}, {429}});
  const GooglePlayClient client = make_client(config_);
  auto page = client.search_page(market("us"), kPhrase);
  ASSERT_TRUE(page);
  auto merged = merge_play_card_details(client, *page, "en");
  ASSERT_FALSE(merged);
  EXPECT_TRUE(merged.error().is_throttled());
  EXPECT_EQ(details_asked().size(), 2u);
  // The page completed before the throttle stays in the caches.
  EXPECT_EQ(client.cache().lookup_details(packages(0, 1)).size(), 1u);
}

TEST_F(SearchSerpTest, APageWithoutCardsGivesAnEmptySnapshot) {
  server_.on("GET", "/store/search", {{200, testing::search_page({{{}, {}}})}});
  const GooglePlayClient client = make_client(config_);
  auto page = client.search_page(market("us"), kPhrase);
  ASSERT_TRUE(page) << page.error().message();
  EXPECT_TRUE(page->result_ids.empty());
  EXPECT_TRUE(page->top.empty());
  EXPECT_EQ(page->details, DetailStats{});
  auto merged = merge_play_card_details(client, *page, "en");
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->details, DetailStats{});
}

}  // namespace
}  // namespace store_google
