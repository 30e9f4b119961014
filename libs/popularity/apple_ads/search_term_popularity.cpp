/*
 * Fetches Apple's search-term popularity rows for one storefront. Phrases go out in chunks of
 * phrases_per_request. Each chunk is one query that filters on the upper-cased country and,
 * ignoring case, on the terms, over the complete weeks before today. Each query is paged until a
 * short page or the reported total ends it. Rows from all chunks and pages are gathered in the
 * order they arrive.
 */
#include <nlohmann/json.hpp>

#include "popularity/apple_ads/client.h"
#include "popularity/apple_ads/decode_reply.h"
#include "popularity/apple_ads/week_range.h"
#include "quor-core/text/ascii.h"
#include "quor-core/time.h"

namespace popularity::apple_ads {
namespace {

constexpr std::string_view kSearchTermPopularityPath =
    "/insights/apps/search-term-popularity/query";

// ordered_json keeps keys in insertion order, so fields, filters and timeRange go out in the order
// written here.
nlohmann::ordered_json search_term_query(std::string_view country,
                                         std::span<const std::string> phrases,
                                         const WeekRange& weeks) {
  nlohmann::ordered_json body;
  body["fields"] = {"searchPopularity1to100", "searchPopularity1to5"};
  nlohmann::ordered_json by_country;
  by_country["field"] = "countryOrRegion";
  by_country["operator"] = "EQUALS";
  // The country is upper-cased, so a lowercase storefront code matches too.
  by_country["value"] = quor_core::ascii_upper(country);
  nlohmann::ordered_json by_term;
  by_term["field"] = "searchTerm";
  by_term["operator"] = "IN";
  by_term["value"] = phrases;
  by_term["ignoreCase"] = true;
  body["filters"] = {by_country, by_term};
  nlohmann::ordered_json range;
  range["start"] = quor_core::day_text(weeks.first);
  range["end"] = quor_core::day_text(weeks.last);
  // Weekly buckets running Sunday to Saturday, the same weeks that complete_weeks_before produces.
  range["granularity"] = "WEEKLY_SUN_SAT";
  body["timeRange"] = range;
  return body;
}

// Takes the query by value, so each page adds its own pagination object to a fresh copy.
std::string with_pagination(nlohmann::ordered_json body, std::uint64_t offset,
                            std::uint32_t page_size) {
  nlohmann::ordered_json page;
  page["offset"] = offset;
  page["pageSize"] = page_size;
  page["fetchTotalCount"] = true;
  body["pagination"] = page;
  // Compact output; invalid UTF-8 in a phrase is replaced instead of raising an exception.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::expected<std::vector<SearchTermRow>, PopularityError> AppleAdsClient::search_term_popularity(
    std::string_view country, std::span<const std::string> phrases, std::chrono::sys_days today,
    std::stop_token stop) const {
  // No phrases means no rows, and the ad account is never looked up.
  if (phrases.empty()) return std::vector<SearchTermRow>{};
  const std::uint64_t ad_account = TRY(ad_account_id(stop));
  const WeekRange weeks = complete_weeks_before(today, settings_.weeks);

  std::vector<SearchTermRow> rows;
  // A setting of 0 is read as 1, so start always advances.
  const std::size_t chunk_size = std::max<std::size_t>(settings_.phrases_per_request, 1);
  for (std::size_t start = 0; start < phrases.size(); start += chunk_size) {
    const auto chunk = phrases.subspan(start, std::min(chunk_size, phrases.size() - start));
    const nlohmann::ordered_json query = search_term_query(country, chunk, weeks);
    for (std::uint64_t offset = 0;;) {
      const std::string body =
          TRY(api_request(Method::Post, kSearchTermPopularityPath, ad_account,
                          with_pagination(query, offset, settings_.page_size), stop));
      InsightsResponse page = TRY(decode_reply<InsightsResponse>(body));
      const std::size_t received = page.result ? page.result->rows.size() : 0;
      if (page.result) {
        std::ranges::move(page.result->rows, std::back_inserter(rows));
      }
      offset += received;
      const std::optional<std::uint64_t> total =
          page.pagination ? page.pagination->total_count : std::nullopt;
      // For example, with a total of 250 and a page size of 100, the third page brings 50 rows and
      // the offset reaches 250; either test alone ends the chunk.
      if (received < settings_.page_size || (total && offset >= *total)) break;
    }
  }
  return rows;
}

}  // namespace popularity::apple_ads
