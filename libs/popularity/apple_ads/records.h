#pragma once

// The replies of the Apple Ads API, as far as this client reads them. Keys not listed are ignored;
// a value of the wrong JSON type fails the whole reply.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quor-core/json/record.h"

namespace popularity::apple_ads {

// GET /acls: the ad accounts the API user may reach.
struct AclAccount {
  std::uint64_t id = 0;
  std::string name{};  // empty when absent
  std::optional<std::uint64_t> org_id{};
};
struct AclEntry {
  AclAccount ad_account;
  std::vector<std::string> roles{};  // empty when absent
};
struct AclResult {
  std::vector<AclEntry> acls{};  // empty when absent
};
struct AclResponse {
  AclResult result;
};

// One week (or month) of one search term in one storefront.
struct SearchTermRow {
  std::string search_term;
  std::string country_or_region;
  std::optional<std::string> genre{};
  std::optional<std::string> week{};
  std::optional<std::string> month{};
  std::optional<double> popularity_1to100{};
  std::optional<double> popularity_1to5{};

  friend bool operator==(const SearchTermRow&, const SearchTermRow&) = default;
};
struct InsightsResult {
  std::vector<SearchTermRow> rows{};  // empty when absent
};
struct PaginationResult {
  std::optional<std::uint64_t> total_count{};
};
// POST /insights/apps/search-term-popularity/query: one page of rows.
struct InsightsResponse {
  std::optional<InsightsResult> result{};
  std::optional<PaginationResult> pagination{};
};

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AclAccount>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AclEntry>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AclResult>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AclResponse>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<SearchTermRow>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<InsightsResult>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<PaginationResult>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<InsightsResponse>);

}  // namespace popularity::apple_ads
