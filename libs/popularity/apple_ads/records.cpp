/*
 * Maps each Apple Ads reply struct to its JSON keys for quor_core's record reader. Every
 * json_record overload returns a descriptor that pairs member pointers with key names. Nested
 * members such as adAccount or result are read through their own overloads. Fields marked
 * kDefaulted keep the struct's default when their key is missing.
 */
#include "popularity/apple_ads/records.h"

namespace popularity::apple_ads {

namespace json = quor_core::json;
using json::Presence;

const json::RecordDescriptor& json_record(json::Tag<AclAccount>) {
  // name is kDefaulted, so an account without a name key reads with an empty name.
  static constexpr json::Field kFields[] = {
      json::field<&AclAccount::id>("id"),
      json::field<&AclAccount::name>("name", Presence::kDefaulted),
      json::field<&AclAccount::org_id>("orgId"),
  };
  // A function-local static constexpr, so every call returns a reference to the same descriptor.
  static constexpr json::RecordDescriptor kRecord{"struct AclAccount", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AclEntry>) {
  static constexpr json::Field kFields[] = {
      json::field<&AclEntry::ad_account>("adAccount"),
      json::field<&AclEntry::roles>("roles", Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct AclEntry", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AclResult>) {
  static constexpr json::Field kFields[] = {
      json::field<&AclResult::acls>("acls", Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct AclResult", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AclResponse>) {
  static constexpr json::Field kFields[] = {
      json::field<&AclResponse::result>("result"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct AclResponse", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<SearchTermRow>) {
  // The two popularity scales are read as separate members, so score_of_row can prefer the
  // 1-to-100 value and fall back to the 1-to-5 one.
  static constexpr json::Field kFields[] = {
      json::field<&SearchTermRow::search_term>("searchTerm"),
      json::field<&SearchTermRow::country_or_region>("countryOrRegion"),
      json::field<&SearchTermRow::genre>("genre"),
      json::field<&SearchTermRow::week>("week"),
      json::field<&SearchTermRow::month>("month"),
      json::field<&SearchTermRow::popularity_1to100>("searchPopularity1to100"),
      json::field<&SearchTermRow::popularity_1to5>("searchPopularity1to5"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct SearchTermRow", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<InsightsResult>) {
  // rows is kDefaulted: a result object with no rows key reads as an empty page.
  static constexpr json::Field kFields[] = {
      json::field<&InsightsResult::rows>("rows", Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct InsightsResult", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<PaginationResult>) {
  // totalCount, when present, feeds the paging loop's test for the last page.
  static constexpr json::Field kFields[] = {
      json::field<&PaginationResult::total_count>("totalCount"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct PaginationResult", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<InsightsResponse>) {
  // Both members are std::optional, so a reply missing result or pagination still decodes; the
  // paging loop counts a missing result as zero rows.
  static constexpr json::Field kFields[] = {
      json::field<&InsightsResponse::result>("result"),
      json::field<&InsightsResponse::pagination>("pagination"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct InsightsResponse", kFields};
  return kRecord;
}

}  // namespace popularity::apple_ads
